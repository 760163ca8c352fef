# One run of the host: ties the editor to the documents, modules and UI driver and runs a script.
list(APPEND HOST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/HostSession.cpp
)
