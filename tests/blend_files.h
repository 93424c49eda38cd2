// The two drafts the blender's tests blend, as other weaving programs write
// them: a straight twill on four harnesses (CR LF line ends, a title) and a
// plain weave as a liftplan (LF line ends, no colours).
#pragma once

#include <string>

namespace volan::test_support {

inline std::string twill_wif() {
  return "[WIF]\r\nVersion=1.1\r\nDate=April 20, 1997\r\nDevelopers=wif@mhsoft.com\r\n"
         "Source Program=Other\r\n[CONTENTS]\r\nWEAVING=true\r\nWARP=true\r\nWEFT=true\r\n"
         "THREADING=true\r\nTIEUP=true\r\nTREADLING=true\r\n[TEXT]\r\nTitle=Twill\r\n"
         "[WEAVING]\r\nShafts=4\r\nTreadles=4\r\nRising Shed=true\r\n"
         "[WARP]\r\nThreads=4\r\n[WEFT]\r\nThreads=4\r\n"
         "[THREADING]\r\n1=1\r\n2=2\r\n3=3\r\n4=4\r\n"
         "[TIEUP]\r\n1=1,2\r\n2=2,3\r\n3=3,4\r\n4=4,1\r\n"
         "[TREADLING]\r\n1=1\r\n2=2\r\n3=3\r\n4=4\r\n";
}

inline std::string plain_wif() {
  return "[WIF]\nVersion=1.1\nDate=April 20, 1997\nDevelopers=wif@mhsoft.com\n"
         "[CONTENTS]\nWEAVING=yes\nWARP=yes\nWEFT=yes\nTHREADING=yes\nLIFTPLAN=yes\n"
         "[WEAVING]\nShafts=2\nTreadles=0\n[WARP]\nThreads=2\n[WEFT]\nThreads=2\n"
         "[THREADING]\n1=1\n2=2\n[LIFTPLAN]\n1=1\n2=2\n";
}

}  // namespace volan::test_support
