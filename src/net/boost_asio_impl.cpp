// Asio compiled once for the whole program: every other file sees only its
// declarations (BOOST_ASIO_SEPARATE_COMPILATION). Asio, its TLS layer and
// Beast each have a file of their own so the three compile side by side.
#include <boost/asio/impl/src.hpp>
