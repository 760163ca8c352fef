# The host application: event loop, UI driver, modules, documents, services; below the editor.
list(APPEND HOST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AcRx.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Application.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DocumentManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EventLoop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilePreferences.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModuleManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UiDriver.cpp
)
