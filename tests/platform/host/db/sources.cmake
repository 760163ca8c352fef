# Drawing database tests.
list(APPEND HOST_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AdsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BlockCopyPlanTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClassCastTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DatabaseTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LayoutTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EntityTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LinFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LinkIndexTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MovedExtentsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RawGroupsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SortentsTableTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TablesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UndoTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XDataTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BlockExpansionTest.cpp
)
