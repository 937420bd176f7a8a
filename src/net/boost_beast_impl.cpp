// Beast compiled once for the whole program: every other file sees only its
// declarations (BOOST_BEAST_SEPARATE_COMPILATION).
#include <boost/beast/src.hpp>
