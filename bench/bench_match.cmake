# bench_match: the fuzzy lookup (assign, compile, full-list scan) beside
# PCRE2 with its JIT, RE2 in longest-match mode and Oniguruma (Shift-JIS).
# Included by bench/CMakeLists.txt; the peers are used nowhere else.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QC_PEERS REQUIRED IMPORTED_TARGET libpcre2-8 re2 oniguruma)
qc_add_bench(bench_match bench_match.cpp qc_search qc_regexp qc_entries PkgConfig::QC_PEERS)
