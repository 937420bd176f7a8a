// Asio's TLS layer compiled once for the whole program (see boost_asio_impl.cpp).
#include <boost/asio/ssl/impl/src.hpp>
