# Each database suite shares one passport database in one process.
trelvik_layer_tests(implib GROUPS "Reporter.*" "PackageVersions.*" "WayResolution.*" "ImportContext.*"
  "KmImport.*:KmUpdate.*:PointImport.*:SectionTypes.*:EKASUIDriver.*:Speeds.*:TempSpeeds.*:Switches.*:Structures.*:CheckSections.*:Joints.*:RailSections.*:WayAttributes.*:CurvePoints.*:Repairs.*:LevelNorms.*"
  "EkasuiCodesCsv.*")
# The way-identifier test runs the built import tool.
add_dependencies(implib_tests ekasui_import)
