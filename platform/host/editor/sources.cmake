# The host's editor: command stack, command line, prompts, selection, jigs, system variables.
list(APPEND HOST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AcEd.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ArcAndBlockCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BlockCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CommandStack.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CommandUndo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DrawingLink.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Editor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EntityGeometry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Jig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LispFunctions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Osnap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlanIndex.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlotCommand.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Selection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SelectionPrompt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SlideCommand.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SysVars.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TempGraphics.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CopyCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CurveCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MoveAndStyleCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AreaCommands.cpp
)
