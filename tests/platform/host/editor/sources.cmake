# Tests of the host's editor.
list(APPEND HOST_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AcEdTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ArcAndBlockCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CommandLineTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CommandStackTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CurveCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlanIndexTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlotCommandTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlotImagesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlotViewsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SelectionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SysVarsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CopyCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MoveAndStyleCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShapeCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MTextCommandTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModifyCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NonFiniteCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InquiryCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BlockWalksTest.cpp
)
