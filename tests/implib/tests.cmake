# The ZIP package tests build their archives with libzip. The suites that
# import into a passport database:
find_package(PkgConfig REQUIRED)
pkg_check_modules(IMPLIB_TEST_LIBZIP REQUIRED IMPORTED_TARGET libzip)
trelvik_layer_tests(implib DEPENDS PkgConfig::IMPLIB_TEST_LIBZIP DATABASE "Reporter.*" "PackageVersions.*"
  "WayResolution.*" "ImportContext.*" "KmImport.*" "KmUpdate.*" "PointImport.*" "SectionTypes.*" "EKASUIDriver.*"
  "Speeds.*" "TempSpeeds.*" "Switches.*" "Structures.*" "CheckSections.*" "Joints.*" "RailSections.*"
  "WayAttributes.*" "CurvePoints.*" "Repairs.*" "LevelNorms.*" "EKASUIComparator.*" "LineClasses.*" "WayCodes.*"
  "Curves.*" "RoadCodes.*" "Stations.*" "Parks.*" "AdmStructure.*" "EKASUIImportTool.*" "KvlpConvertLoaders.*"
  "KvlpConvertWay.*" "KvlpConvertDelete.*" "KvlpConvertDriver.*" "KvlpConvertDirections.*" "KvlpConvertAdmin.*" "PassportCsvDatabase.*" "PassportCsvExport.*"
  "InsertRowStatements.*" "KVLPImport*" "EkasuiCodesCsv.*" "EkasuiCodesCsvLookups.*"
  "WayIdentifierImports.*" "IdentityClash.*" "KmTriggerSwitch.*" "DirectionLocks.*" "DirectionLockRights.*" "EKASUIDriverRights.*"
  "SharedRoadRows.*" "KvlpSharedRows.*" "LockKeys.*" "UnusableRoadCodes.*")
# The import tool, run on a package or a way-identifier file by its tests.
target_compile_definitions(implib_tests PRIVATE TRELVIK_EKASUI_IMPORT="$<TARGET_FILE:ekasui_import>")
add_dependencies(implib_tests ekasui_import)
