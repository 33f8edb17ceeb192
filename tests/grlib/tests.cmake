# The suites that read the database are named Db*.
trelvik_layer_tests(grlib DATABASE "Db*")
