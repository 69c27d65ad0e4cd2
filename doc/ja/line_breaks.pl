# Japanese has no blanks for troff to break a line at, and a line end in the
# source would show as one. This filter joins two text lines that meet
# between Japanese characters, and allows a break after every kana, kanji and
# full-width character (troff's \:), except before the marks that may not
# begin a line (punctuation, closing brackets, small kana, the long-vowel
# mark). Comment lines stay as they are.   perl -CSD line_breaks.pl < PAGE
use utf8;
my $cjk = qr/[\x{3000}-\x{30FF}\x{4E00}-\x{9FFF}\x{FF00}-\x{FFEF}]/;
my $no_line_start = qr/[、。，．）」』】ー・：；？！ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ]/;
my $held = "";  # a text line, held until the next line shows whether they join
while (my $line = <STDIN>) {
    $line =~ s/($cjk)(?!$no_line_start)/$1\\:/g unless $line =~ /^['.]\\"/;
    if ($line =~ /^['.]/) {  # a request or a macro ends the text
        print $held, $line;
        $held = "";
        next;
    }
    $held =~ s/\n$// if $held =~ /$cjk(?:\\:)?\n$/ && $line =~ /^$cjk/;
    print $held;
    $held = $line;
}
print $held;
