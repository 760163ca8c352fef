# DXF reading and writing of the drawing database.
list(APPEND HOST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/GroupType.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextCodec.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GroupWriter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GroupReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BinaryDxf.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AtomicFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PdfFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BlockFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DxfFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShownParts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/internal/FieldTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/internal/EntityTables.cpp
    ${CMAKE_CURRENT_LIST_DIR}/internal/SubclassMarkers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/internal/DxfWriter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/internal/DxfReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/internal/DxfEntityReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/internal/DxfSpline.cpp
)
