# The expression engine's sources, one list for the numrt_expression target
# and for the fuzz targets, which compile them with their own sanitizers.
set(NUMRT_EXPRESSION_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/value.cpp
    ${CMAKE_CURRENT_LIST_DIR}/syntax.cpp
    ${CMAKE_CURRENT_LIST_DIR}/session.cpp
    ${CMAKE_CURRENT_LIST_DIR}/evaluator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/conversion_range.cpp
    ${CMAKE_CURRENT_LIST_DIR}/operations.cpp
    ${CMAKE_CURRENT_LIST_DIR}/suggestions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/host_clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vectors.cpp
    ${CMAKE_CURRENT_LIST_DIR}/replay.cpp)
