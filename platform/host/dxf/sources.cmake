list(APPEND HOST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/GroupType.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextCodec.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GroupWriter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GroupReader.cpp
)
