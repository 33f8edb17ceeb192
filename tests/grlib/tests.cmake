# The suites that read the database (named Db*) share one passport database
# in one process.
trelvik_layer_tests(grlib GROUPS "Db*")
