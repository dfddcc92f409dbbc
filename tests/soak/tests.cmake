# Seeded rounds of conversions and restores over folders full of faults.
stedlite_test(soak_tests ${CMAKE_CURRENT_LIST_DIR}/soak_test.cpp)
