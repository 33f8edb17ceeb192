#pragma once
// Fixed ids of the main window's commands (menu items, toolbar tools and
// their update-UI handlers), of its windows and of the table editor grid's
// own commands and buttons.

enum VCommandId {
    ID_CREATE_DATABASE = 0,
    ID_CREATE_DATABASE_FROM_BACKUP = 1,
    ID_CONNECT_DATABASE = 2,
    ID_DISCONNECT_DATABASE = 3,
    ID_QUIT = 4,
    ID_COMMIT = 6,
    ID_ROLLBACK = 7,
    ID_MAIN_WAYS_VIEW = 8,
    ID_STATION_WAYS_VIEW = 9,
    ID_OBJECTS_SUBMENU = 11,
    ID_SHOW_ALL_PAGES = 12,
    ID_HIDE_ALL_PAGES = 13,
    // The page toggles of the objects notebook take the ids 14 to 53.
    ID_FIRST_PAGE = 14,
    ID_LAST_PAGE = 53,
    ID_TOGGLE_LOG = 54,
    ID_SHOW_QUERY_WINDOW = 55,
    ID_RUN_SQL_FILE = 56,
    ID_FILL_APR_CURVES = 57,
    // Update-UI ids that no item or tool carries.
    ID_UNUSED_UPDATE_58 = 58,
    ID_UNUSED_UPDATE_59 = 59,
    ID_BACKUP_DATABASE = 60,
    ID_RESTORE_DATABASE = 61,
    ID_EXPORT_XML = 62,
    ID_REPORTS = 63,
    ID_CONVERT_KVLP_TABLES = 66,
    ID_CONVERT_KVLP_ADMIN_SECTIONS = 67,
    ID_IMPORT_EKASUI = 68,
    ID_IMPORT_EKASUI_ZIP = 69,
    ID_COMPARE_WITH_EKASUI = 70,
    ID_IMPORT_KVLP_PACKAGE = 71,
    ID_IMPORT_XML = 72,
    ID_OPTIONS = 74,
    ID_DATABASE_INFO = 76,
    ID_DATABASE_SETTINGS = 77,
    ID_UPDATE_APR_CURVE_WEAR = 82,
    ID_IMPORT_KVLP_CSV = 83,
    ID_CHECK_DATABASE = 84,
    ID_REPAIR_DATABASE = 85,
    ID_FIREBIRD_FILE_INFO = 86,
    ID_UPDATE_INDEX_STATISTICS = 87,
    ID_UPDATE_NST_KM_CACHE = 88,
    ID_CLEAR_NST_KM_CACHE = 89,
    ID_IMPORT_EKASUI_CODES_CSV = 90,
    ID_CONVERT_APR_CURVES_TO_POINTS = 91,
    ID_ABOUT = 92,
};

// Window ids of the main window's layout: the top grids, the grids that
// the top grids fill, and the notebooks. Every other grid and splitter of the
// layout has its id in the layout's tables.
enum VWindowId {
    ID_OBJECTS_NOTEBOOK = 93,
    ID_ROADS_GRID = 94,
    ID_NOD_GRID = 95,
    ID_STATIONS_GRID = 97,
    ID_DIRECTIONS_GRID = 98,
    ID_MAIN_WAYS_GRID = 99,
    // The two grids of the page "Бесстыковые пути" share this id.
    ID_LONG_RAILS_GRID = 146,
    ID_LONG_RAILS_NOTEBOOK = 149,
    ID_REPAIRS_NOTEBOOK = 158,
};

// The log viewer's context menu.
enum VLogViewerId {
    ID_LOG_DEBUG_MESSAGES = 0,
    ID_LOG_ARCHIVE_DAY = 1,
    ID_LOG_ARCHIVE_WEEK = 2,
    ID_LOG_ARCHIVE_ALL = 3,
};

// The free SQL query window: its tools and its editor.
enum VQueryWindowId {
    ID_QUERY_EXECUTE = 5,
    ID_QUERY_EDITOR = 79,
    ID_QUERY_PREVIOUS = 80,
    ID_QUERY_NEXT = 81,
};

// Controls of the EKASUI import dialog. Both import buttons end the dialog
// with ID_EKASUI_IMPORT_FULL; ID_EKASUI_IMPORT_WEB names an import from a web
// service that no control offers.
enum VEKASUIImportDialogId {
    ID_EKASUI_IMPORT_FULL = 5000,
    ID_EKASUI_INVERT_SELECTION = 5037,
    ID_EKASUI_IGNORE_HRONODATE = 5117,
    ID_EKASUI_IMPORT_UPDATE = 5123,
    ID_EKASUI_IMPORT_WEB = 5152,
};

// Controls of the KVL-P package import dialog; "Импорт" ends it with
// ID_KVLP_IMPORT.
enum VKVLPImportDialogId {
    ID_KVLP_IMPORT = 5000,
    ID_KVLP_CLEAR_DATA = 5034,
    ID_KVLP_INVERT_SELECTION = 5037,
    ID_KVLP_CLEAR_WAYS = 5111,
};

// The context menu of a table editor grid and the buttons of its row editor.
enum VGridCommandId {
    ID_GRID_ADD_RECORD = 501,
    ID_GRID_EDIT_RECORD = 502,
    ID_GRID_DELETE_RECORDS = 504,
    ID_GRID_SAVE_AS = 505,
    ID_GRID_LOAD = 506,
    ID_GRID_FIND = 507,
    ID_ROW_EDITOR_NEXT = 509,
    ID_ROW_EDITOR_PREVIOUS = 510,
};

// The side buttons of the settings dialog.
enum VOptionsDialogId {
    ID_OPTIONS_EXPORT = 101,
    ID_OPTIONS_IMPORT = 102,
    ID_OPTIONS_DEFAULTS = 103,
};

// The tools of the report view window.
enum VReportViewId {
    ID_REPORT_VIEW_SAVE = 10001,
    ID_REPORT_VIEW_PRINT = 10002,
};

// The KVL-P table conversion dialog's button that checks every data kind.
enum VKVLPConvertDialogId {
    ID_KVLP_CONVERT_SELECT_ALL = 5037,
};

// The context menu of the chart settings tree (ids 3 and 7 are not used).
enum VGraphicsTreeId {
    ID_GRAPHICS_ADD_AREA = 1,
    ID_GRAPHICS_ADD_EMPTY_AREAS = 2,
    ID_GRAPHICS_DELETE_AREA = 4,
    ID_GRAPHICS_DELETE_ALL_AREAS = 5,
    ID_GRAPHICS_ADD_GRAPH = 6,
    ID_GRAPHICS_DELETE_GRAPH = 8,
};

// Controls of the chart settings dialog. The ten line colour pickers share
// one id, the ten fill pickers another.
enum VGraphSetupDialogId {
    ID_CHART_NAME = 2001,
    ID_CHART_GROUP = 2002,
    ID_LEFT_MARGIN = 2003,
    ID_TOP_MARGIN = 2004,
    ID_RIGHT_MARGIN = 2005,
    ID_BOTTOM_MARGIN = 2006,
    ID_APRINFO_SOURCE = 2007,
    ID_WAY_BOUNDS = 2008,
    ID_DATE = 2009,
    ID_SCALE_X = 2010,
    ID_AREA_NAME = 2011,
    ID_AREA_SIZE = 2012,
    ID_AREA_POSITION = 2013,
    ID_LEGEND_Y = 2014,
    ID_RELATIVE = 2015,
    ID_LIMITS_RADIO = 2016,
    ID_SCALE_RADIO = 2017,
    ID_MIN_Y_AUTO = 2018,
    ID_MAX_Y_AUTO = 2019,
    ID_MIN_Y = 2020,
    ID_MAX_Y = 2021,
    ID_AVAIL_SCALES = 2022,
    ID_SCALE_Y = 2023,
    ID_GRAPH_NAME = 2024,
    ID_GRAPH_LEGEND = 2025,
    ID_DATA_SOURCE_RADIO = 2026,
    ID_DATA_SOURCE = 2027,
    ID_DATA_EDIT_RADIO = 2034,
    ID_DATA_TYPE = 2035,
    ID_COLOR_PICKER = 2036,
    ID_COLOR_ALPHA = 2037,
    ID_FILL_PICKER = 2038,
    ID_FILL_ALPHA = 2039,
    ID_LINE_WIDTH = 2040,
    ID_GRAPH_TYPE = 2041,
    ID_SHOW_FRAME = 2047,
    ID_SHOW_X_LINES = 2048,
    ID_SHOW_X_COORD = 2049,
    ID_SHOW_Y_LINES = 2050,
    ID_SHOW_Y_COORD = 2051,
    ID_SHOW_X_SCALE = 2052,
    ID_SHOW_Y_SCALE = 2053,
    ID_SHOW_Y_LEGEND = 2054,
    ID_SHOW_LOCATOR = 2055,
    ID_SHOW_NAME = 2056,
    ID_CLIP = 2057,
    ID_SHOW_GRAPH_LEGEND = 2058,
    ID_SHOW_LABELS = 2059,
    ID_TRACK_MOUSE = 2060,
    ID_COLOR_SHIFT = 2061,
    ID_DEFAULT_COLOR = 2062,
    ID_FILL_SHIFT = 2063,
    ID_DEFAULT_FILL = 2064,
};

// The popup menu of the operator mark binding dialog's mark list.
enum VOpMarkBindingId {
    ID_OPMARK_BIND = 1,
    ID_OPMARK_UNBIND = 2,
    ID_OPMARK_UNBIND_ALL = 3,
};

// The buttons of the chart file list dialog. ID_GRAPH_LIST_4 has an update-UI
// handler but no action.
enum VGraphListDialogId {
    ID_GRAPH_LIST_NEW = 1,
    ID_GRAPH_LIST_IMPORT = 2,
    ID_GRAPH_LIST_EXPORT = 3,
    ID_GRAPH_LIST_4 = 4,
    ID_GRAPH_LIST_EDIT = 5,
    ID_GRAPH_LIST_DELETE = 6,
};

// The station file dialog's road, station, park and way lists and its button
// that chooses an INM file.
enum VStationFileDialogId {
    ID_STATION_FILE_ROAD = 6019,
    ID_STATION_FILE_STATION = 6020,
    ID_STATION_FILE_PARK = 6021,
    ID_STATION_FILE_WAY = 6022,
    ID_STATION_FILE_INM = 6023,
};
