# Each database suite shares one passport database in one process.
trelvik_layer_tests(implib GROUPS "Reporter.*" "PackageVersions.*" "WayResolution.*" "ImportContext.*"
  "KmImport.*:KmUpdate.*:PointImport.*:SectionTypes.*:EKASUIDriver.*:Speeds.*:TempSpeeds.*:Switches.*:Structures.*:CheckSections.*:Joints.*:RailSections.*:WayAttributes.*:CurvePoints.*:Repairs.*:LevelNorms.*"
  "LineClasses.*:WayCodes.*:Curves.*:RoadCodes.*:Stations.*:Parks.*:AdmStructure.*:EKASUIImportTool.*"
  "KvlpConvertLoaders.*" "KvlpConvertWay.*:KvlpConvertDelete.*:KvlpConvertDriver.*:KvlpConvertAdmin.*"
  "EkasuiCodesCsv.*")
# The import tool, run on a package or a way-identifier file by its tests.
target_compile_definitions(implib_tests PRIVATE TRELVIK_EKASUI_IMPORT="$<TARGET_FILE:ekasui_import>")
add_dependencies(implib_tests ekasui_import)
