// libzip and libxlsxwriter, loaded when the first workbook is read or written. They bring
// libcrypto and libbz2 with them, which cost every start of the suite a large share of its
// loading time although most sessions never touch a workbook.
#pragma once

#include <xlsxwriter.h>
#include <zip.h>

#include <string>

namespace basekit::excel {

// The functions of libzip the workbook reader uses, under their names without "zip_".
struct ZipApi {
    decltype(&::zip_discard) discard = nullptr;
    decltype(&::zip_error_fini) error_fini = nullptr;
    decltype(&::zip_error_init) error_init = nullptr;
    decltype(&::zip_fclose) fclose = nullptr;
    decltype(&::zip_fopen_index) fopen_index = nullptr;
    decltype(&::zip_fread) fread = nullptr;
    decltype(&::zip_name_locate) name_locate = nullptr;
    decltype(&::zip_open_from_source) open_from_source = nullptr;
    decltype(&::zip_source_buffer_create) source_buffer_create = nullptr;
    decltype(&::zip_source_free) source_free = nullptr;
    decltype(&::zip_stat_index) stat_index = nullptr;
    decltype(&::zip_stat_init) stat_init = nullptr;
};

// The functions of libxlsxwriter the workbook writer uses, under their own names.
struct XlsxWriterApi {
    decltype(&::format_set_bg_color) format_set_bg_color = nullptr;
    decltype(&::format_set_pattern) format_set_pattern = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
    decltype(&::lxw_workbook_free) lxw_workbook_free = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
    decltype(&::workbook_set_properties) workbook_set_properties = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::worksheet_write_blank) worksheet_write_blank = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
};

// Each library is loaded on the first call and kept for the process; nullptr when it cannot be
// loaded or lacks a function, `why` then names the library and what failed.
const ZipApi* zipApi(std::string* why = nullptr);
const XlsxWriterApi* xlsxWriterApi(std::string* why = nullptr);

} // namespace basekit::excel
