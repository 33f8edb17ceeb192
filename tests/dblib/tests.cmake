# The grid-template checks share one passport database in one process.
trelvik_layer_tests(dblib DEPENDS testdb GROUPS "Links/GridTemplates.*")
