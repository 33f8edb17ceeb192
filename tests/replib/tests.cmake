# The suites that build reports or run command files on a passport database
# are named Database*; the tests read what the library wrote with libxml2.
find_package(LibXml2 REQUIRED)
trelvik_layer_tests(replib DEPENDS LibXml2::LibXml2 DATABASE "Database*")
