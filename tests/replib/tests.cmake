# The suites that build reports or run command files (named Database*) share
# one passport database in one process; the tests read what the library
# wrote with libxml2.
find_package(LibXml2 REQUIRED)
trelvik_layer_tests(replib DEPENDS LibXml2::LibXml2 GROUPS "Database*")
