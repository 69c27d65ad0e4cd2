# bench_compile: compile times of parser, NFA and DFA for typical fuzzy
# queries, beside the plain subset construction of tests/support.
# Included by bench/CMakeLists.txt.
qc_add_bench(bench_compile bench_compile.cpp qc_regexp)
target_sources(bench_compile PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/naive_dfa.cpp
                                     ${PROJECT_SOURCE_DIR}/tests/support/structure_dump.cpp)
target_include_directories(bench_compile PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
