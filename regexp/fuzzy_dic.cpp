#include "regexp/fuzzy_dic.h"

#include "platform/comma_text.h"
#include "platform/encoding.h"

#include <cstdlib>
#include <memory>

// Rows of equivalent spellings, in the order that decides overlaps. Notes on
// the rows whose splitting depends on the comma-text rules:
//   37: the ideographic and the ASCII space, both quoted (a bare blank would
//       separate items);
//   39: the quotation mark, written quoted and doubled, and "”";
//   49: "ー", "～", "ｰ" and, from the trailing comma, an empty item, so that
//       a long-vowel mark may also be absent in a match;
//   69: the comma, quoted, then "､", "、", "，".
// "～" must be U+FF5E and "－" U+FF0D to become 0x8160 and 0x817C.
// Row 81 holds "ス゛" twice, exactly as the table has always stored it.
const std::array<const char*, FuzzyCharDicRowCount> FuzzyCharDicData = {
    /* 1 */ "Ａ,ａ,A,a",
    /* 2 */ "Ｂ,ｂ,B,b",
    /* 3 */ "Ｃ,ｃ,C,c",
    /* 4 */ "Ｄ,ｄ,D,d",
    /* 5 */ "Ｅ,ｅ,E,e",
    /* 6 */ "Ｆ,ｆ,F,f",
    /* 7 */ "Ｇ,ｇ,G,g",
    /* 8 */ "Ｈ,ｈ,H,h",
    /* 9 */ "Ｉ,ｉ,I,i",
    /* 10 */ "Ｊ,ｊ,J,j",
    /* 11 */ "Ｋ,ｋ,K,k",
    /* 12 */ "Ｌ,ｌ,L,l",
    /* 13 */ "Ｍ,ｍ,M,m",
    /* 14 */ "Ｎ,ｎ,N,n",
    /* 15 */ "Ｏ,ｏ,O,o",
    /* 16 */ "Ｐ,ｐ,P,p",
    /* 17 */ "Ｑ,ｑ,Q,q",
    /* 18 */ "Ｒ,ｒ,R,r",
    /* 19 */ "Ｓ,ｓ,S,s",
    /* 20 */ "Ｔ,ｔ,T,t",
    /* 21 */ "Ｕ,ｕ,U,u",
    /* 22 */ "Ｖ,ｖ,V,v",
    /* 23 */ "Ｗ,ｗ,W,w",
    /* 24 */ "Ｘ,ｘ,X,x",
    /* 25 */ "Ｙ,ｙ,Y,y",
    /* 26 */ "Ｚ,ｚ,Z,z",
    /* 27 */ "0,０,零",
    /* 28 */ "1,１,一,①,Ⅰ,壱",
    /* 29 */ "2,２,二,②,Ⅱ,弐",
    /* 30 */ "3,３,三,③,Ⅲ,参",
    /* 31 */ "4,４,四,④,Ⅳ",
    /* 32 */ "5,５,五,⑤,Ⅴ,伍",
    /* 33 */ "6,６,六,⑥,Ⅵ",
    /* 34 */ "7,７,七,⑦,Ⅶ",
    /* 35 */ "8,８,八,⑧,Ⅷ",
    /* 36 */ "9,９,九,⑨,Ⅸ",
    /* 37 */ "\"　\",\" \"",
    /* 38 */ "!,！",
    /* 39 */ "\"\"\"\",”",
    /* 40 */ "#,＃",
    /* 41 */ "$,＄",
    /* 42 */ "%,％",
    /* 43 */ "&,＆",
    /* 44 */ "',’",
    /* 45 */ "(,（",
    /* 46 */ "),）",
    /* 47 */ "*,＊",
    /* 48 */ "+,＋",
    /* 49 */ "ー,～,ｰ,",
    /* 50 */ "-,ー,－,～,ｰ",
    /* 51 */ "･,・",
    /* 52 */ "/,／",
    /* 53 */ ":,：",
    /* 54 */ ";,；",
    /* 55 */ "<,＜",
    /* 56 */ "=,＝",
    /* 57 */ ">,＞",
    /* 58 */ "?,？",
    /* 59 */ "@,＠",
    /* 60 */ "[,［,〔",
    /* 61 */ "\\,￥",
    /* 62 */ "],］,〕",
    /* 63 */ "^,＾",
    /* 64 */ "_,＿",
    /* 65 */ "{,｛",
    /* 66 */ "|,｜",
    /* 67 */ "},｝",
    /* 68 */ "~,￣",
    /* 69 */ "\",\",､,、,，",
    /* 70 */ "｡,.,。,．",
    /* 71 */ "「,『,｢",
    /* 72 */ "」,』,｣",
    /* 73 */ "ん,ン,ﾝ",
    /* 74 */ "が,ガ,ｶﾞ,か゛,カ゛",
    /* 75 */ "ぎ,ギ,ｷﾞ,き゛,キ゛",
    /* 76 */ "ぐ,グ,ｸﾞ,く゛,ク゛",
    /* 77 */ "げ,ゲ,ｹﾞ,け゛,ケ゛",
    /* 78 */ "ご,ゴ,ｺﾞ,こ゛,コ゛",
    /* 79 */ "ざ,ザ,ｻﾞ,さ゛,サ゛",
    /* 80 */ "じ,ジ,ｼﾞ,し゛,シ゛,ぢ,ヂ,ﾁﾞ,ち゛,チ゛",
    /* 81 */ "ず,ズ,ｽﾞ,ス゛,ス゛,づ,ヅ,ﾂﾞ,つ゛,ツ゛",
    /* 82 */ "ぜ,ゼ,ｾﾞ,せ゛,セ゛",
    /* 83 */ "ぞ,ゾ,ｿﾞ,そ゛,ソ゛",
    /* 84 */ "だ,ダ,ﾀﾞ,た゛,タ゛",
    /* 85 */ "で,デ,ﾃﾞ,て゛,テ゛",
    /* 86 */ "ど,ド,ﾄﾞ,と゛,ト゛",
    /* 87 */ "ば,バ,ﾊﾞ,は゛,ハ゛,ヴァ,う゛ぁ,ウ゛ァ,ｳﾞｧ",
    /* 88 */ "び,ビ,ﾋﾞ,ひ゛,ヒ゛,ヴィ,う゛ぃ,ウ゛ィ,ｳﾞｨ",
    /* 89 */ "ぶ,ブ,ﾌﾞ,ふ゛,フ゛,ヴ,ウ゛,う゛,ｳﾞ",
    /* 90 */ "べ,ベ,ﾍﾞ,へ゛,ヘ゛,ヴェ,う゛ぇ,ウ゛ェ,ｳﾞｪ",
    /* 91 */ "ぼ,ボ,ﾎﾞ,ほ゛,ホ゛,ヴォ,う゛ぉ,ウ゛ォ,ｳﾞｫ",
    /* 92 */ "ぱ,パ,ﾊﾟ,は゜,ハ゜",
    /* 93 */ "ぴ,ピ,ﾋﾟ,ひ゜,ヒ゜",
    /* 94 */ "ぷ,プ,ﾌﾟ,ふ゜,フ゜",
    /* 95 */ "ぺ,ペ,ﾍﾟ,へ゜,ヘ゜",
    /* 96 */ "ぽ,ポ,ﾎﾟ,ほ゜,ホ゜",
    /* 97 */ "あ,ア,ｱ,ぁ,ァ,ｧ",
    /* 98 */ "い,イ,ｲ,ぃ,ィ,ｨ",
    /* 99 */ "う,ウ,ｳ,ぅ,ゥ,ｩ",
    /* 100 */ "え,エ,ｴ,ぇ,ェ,ｪ",
    /* 101 */ "お,オ,ｵ,ぉ,ォ,ｫ",
    /* 102 */ "か,カ,ｶ",
    /* 103 */ "き,キ,ｷ",
    /* 104 */ "く,ク,ｸ",
    /* 105 */ "け,ケ,ｹ",
    /* 106 */ "こ,コ,ｺ",
    /* 107 */ "さ,サ,ｻ",
    /* 108 */ "し,シ,ｼ",
    /* 109 */ "す,ス,ｽ",
    /* 110 */ "せ,セ,ｾ",
    /* 111 */ "そ,ソ,ｿ",
    /* 112 */ "た,タ,ﾀ",
    /* 113 */ "ち,チ,ﾁ",
    /* 114 */ "つ,ツ,ﾂ,っ,ッ,ｯ",
    /* 115 */ "て,テ,ﾃ",
    /* 116 */ "と,ト,ﾄ",
    /* 117 */ "な,ナ,ﾅ",
    /* 118 */ "に,ニ,ﾆ",
    /* 119 */ "ぬ,ヌ,ﾇ",
    /* 120 */ "ね,ネ,ﾈ",
    /* 121 */ "の,ノ,ﾉ",
    /* 122 */ "は,ハ,ﾊ",
    /* 123 */ "ひ,ヒ,ﾋ",
    /* 124 */ "ふ,フ,ﾌ",
    /* 125 */ "へ,ヘ,ﾍ",
    /* 126 */ "ほ,ホ,ﾎ",
    /* 127 */ "ま,マ,ﾏ",
    /* 128 */ "み,ミ,ﾐ",
    /* 129 */ "む,ム,ﾑ",
    /* 130 */ "め,メ,ﾒ",
    /* 131 */ "も,モ,ﾓ",
    /* 132 */ "や,ヤ,ﾔ,ゃ,ャ,ｬ",
    /* 133 */ "ゆ,ユ,ﾕ,ゅ,ュ,ｭ",
    /* 134 */ "よ,ヨ,ﾖ,ょ,ョ,ｮ",
    /* 135 */ "ら,ラ,ﾗ",
    /* 136 */ "り,リ,ﾘ",
    /* 137 */ "る,ル,ﾙ",
    /* 138 */ "れ,レ,ﾚ",
    /* 139 */ "ろ,ロ,ﾛ",
    /* 140 */ "わ,ワ,ﾜ,うぁ,ウァ,ｳｧ",
    /* 141 */ "ヰ,ゐ,うぃ,ウィ,ｳｨ",
    /* 142 */ "ヱ,ゑ,うぇ,ウェ,ｳｪ",
    /* 143 */ "を,ヲ,ｦ,うぉ,ウォ,ｳｫ",
    /* 144 */ "ﾞ,゛",
    /* 145 */ "ﾟ,゜",
};

TREDictionary* FuzzyCharDic = nullptr;
const TREDicIndex* FuzzyCharDicIndex = nullptr;

namespace {

TREDicRow MakeRow(const char* utf8Row) { return SplitCommaText(Utf8ToCp932(utf8Row)); }

// The engine's start-up: the dictionary exists before any component does.
[[maybe_unused]] const bool kFuzzyCharDicBuilt = (InitFuzzyCharDic(), true);

}  // namespace

void InitFuzzyCharDic()
{
    if (FuzzyCharDic != nullptr) return;
    auto dic = std::make_unique<TREDictionary>();
    dic->reserve(FuzzyCharDicData.size());
    for (const char* row : FuzzyCharDicData) dic->push_back(MakeRow(row));
    auto index = TREDicIndex::Build(*dic);
    FuzzyCharDic = dic.release();
    FuzzyCharDicIndex = index.release();
    std::atexit(FreeFuzzyCharDic);
}

void FreeFuzzyCharDic()
{
    delete FuzzyCharDicIndex;
    FuzzyCharDicIndex = nullptr;
    delete FuzzyCharDic;
    FuzzyCharDic = nullptr;
}
