# Tests of the host application area.
list(APPEND HOST_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DocumentManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EventLoopTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModuleManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UiDriverTest.cpp
)
