# Each database suite shares one passport database in one process.
trelvik_layer_tests(implib GROUPS "Reporter.*" "PackageVersions.*" "WayResolution.*" "ImportContext.*"
  "KmImport.*:KmUpdate.*:PointImport.*:SectionTypes.*:EKASUIDriver.*:Speeds.*:TempSpeeds.*:Switches.*:Structures.*:CheckSections.*:Joints.*:RailSections.*:WayAttributes.*:CurvePoints.*:Repairs.*:LevelNorms.*"
  "KVLPImport*")
