"""The small draft the web tests and the wire benchmark open: an 8-thread point
twill on 4 harnesses, a navy warp and a yellow weft. The standard library
only, so that what runs without a browser takes it too."""


def point_twill_wif(program):
    """The draft as the WIF file another program named `program` writes."""
    return ("[WIF]\r\nVersion=1.1\r\nDate=April 20, 1997\r\nDevelopers=wif@mhsoft.com\r\n"
            f"Source Program={program}\r\n[CONTENTS]\r\nWEAVING=yes\r\nWARP=yes\r\nWEFT=yes\r\n"
            "THREADING=yes\r\nTIEUP=yes\r\nTREADLING=yes\r\nCOLOR PALETTE=yes\r\nCOLOR TABLE=yes\r\n"
            "[WEAVING]\r\nShafts=4\r\nTreadles=4\r\nRising Shed=yes\r\n"
            "[WARP]\r\nThreads=8\r\nColor=1\r\n[WEFT]\r\nThreads=8\r\nColor=2\r\n"
            "[COLOR PALETTE]\r\nEntries=2\r\nRange=0,255\r\n"
            "[COLOR TABLE]\r\n1=0,0,128\r\n2=255,255,0\r\n"
            "[THREADING]\r\n" + "".join(f"{i}={'12344321'[i - 1]}\r\n" for i in range(1, 9)) +
            "[TIEUP]\r\n1=1,2\r\n2=2,3\r\n3=3,4\r\n4=4,1\r\n"
            "[TREADLING]\r\n" + "".join(f"{i}={'12344321'[i - 1]}\r\n" for i in range(1, 9)))
