# The grid-template checks share one passport database in one process.
trelvik_layer_tests(dblib DEPENDS testdbcommon GROUPS "Links/GridTemplates.*")
