# The time services' tests run loopback HTTPS servers (cpp-httplib) in place of the time server and
# the web site, with a throw-away certificate authority made by OpenSSL.
if(NOT TARGET PkgConfig::CPPHTTPLIB)
    numerge_require_module(CPPHTTPLIB cpp-httplib libcpp-httplib-dev)
endif()
target_link_libraries(${NUMERGE_TEST_TARGET} PRIVATE PkgConfig::CPPHTTPLIB OpenSSL::SSL OpenSSL::Crypto)
