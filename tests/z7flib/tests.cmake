# The ride-file tests build zstd frames of their own (damaged ones among them).
trelvik_layer_tests(z7flib DEPENDS PkgConfig::ZSTD)
