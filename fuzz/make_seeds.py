#!/usr/bin/env python3
"""Writes the seed corpora in fuzz/corpus/<target>/: the worked examples and
the edge cases of each area, one small file each. Run it again after changing
a seed here; the files it writes are committed."""
import itertools
import os
import re
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
ROOT = os.path.dirname(HERE)


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def lines(*rows):
    return "\n".join(rows)


def drawdown_analysis():
    t = "drawdown_analysis"
    write(t, "worked_example", lines("10101", "01110", "11011", "10101"))
    write(t, "straight_draw", lines("1000", "0100", "0010", "0001"))
    write(t, "all_zero", lines("000", "000", "000"))
    write(t, "one_column", lines("1", "0", "1"))
    write(t, "one_row", "1101001")
    write(t, "row_longer_than_columns", lines("1100", "11001"))
    write(t, "blank_inside_row", lines("1 1", "111"))
    write(t, "short_row", lines("10101", "1"))
    columns = ["".join(bits) for bits in itertools.product("01", repeat=4)]
    write(t, "sixteen_columns", lines(*["".join(c[r] for c in columns) for r in range(4)]))
    columns17 = ["".join(bits) for bits in itertools.product("01", repeat=5)][:17]
    write(t, "seventeen_columns", lines(*["".join(c[r] for c in columns17) for r in range(5)]))
    rows = ["".join(bits) for bits in itertools.product("01", repeat=5)]
    write(t, "eighteen_rows", lines(*rows[:18]))
    write(t, "nineteen_rows", lines(*rows[:19]))
    write(t, "largest_grid", lines(*[("10" * 20 if r % 2 else "01" * 20) for r in range(40)]))


def fabric_analysis():
    t = "fabric_analysis"
    write(t, "worked_example", lines("1212", "2121", "1212", ""))
    write(t, "empty_first_row", "\n1212")
    write(t, "one_repeated_row", lines("1122", "1122", "1122"))
    write(t, "shared_harness_apart", lines("1221", "2112"))
    write(t, "differs_beyond_width", lines("12", "121", "12"))
    write(t, "other_characters", lines("1 12", "2a21", "1212"))
    write(t, "rows_shorter_than_row_1", lines("1212", "12", "2121"))
    write(t, "eighty_rows", lines(*[("12" * 10 if r % 3 else "2211" * 5) for r in range(80)]))
    write(t, "longest_row", lines("12" * 128, "21" * 128))


def letter_draft():
    t = "letter_draft"
    for name in ["AC", "AAA", "AGGA", "AD", "A", "AxC", "xAC", "ABCDEFGHIJKLM",
                 "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "A" * 20, "MARY ANN", "IJ"]:
        write(t, name.replace(" ", "_"), name)
    write(t, "empty", "")
    write(t, "no_capitals", "weaver 1")


def lesson_drawdown():
    t = "lesson_drawdown"
    threading = "1 2 3 4 3 2 1 4 1 2 3 4 3 2 1 4 1 2 3 4"
    tie_up = "0 0 1 2 2 3 3 4 1 4 1 3 2 4"  # treadle 0 holds 0 and 0
    treadling = "1 2 3 4 3 2 1 4 1 2 3 4 3 2"
    write(t, "rosepath", lines(threading, tie_up, treadling))
    write(t, "tabby_treadles", lines(threading, tie_up, "5 6 5 6"))
    write(t, "untyped_treadles", lines(threading + " 0", tie_up, "0 7 20 21 -1"))
    write(t, "odd_treadle_numbers", lines(threading, tie_up, "2.5 1.0 -0 nan inf 1e30"))
    write(t, "same_harness_twice", lines(threading, "0 0 3 3", "1 1"))
    write(t, "three_point_oh", lines("3.0 3 1", "0 0 3 1", "1"))
    write(t, "nan_harness", lines("nan 1 2", "0 0 nan nan 1 2", "1 2"))
    write(t, "largest_tables", lines(" ".join(["1 2 3 4"] * 20),
                                     " ".join(str(i % 5) for i in range(42)),
                                     " ".join(str(i % 21) for i in range(40))))


def printout():
    # The first byte sets the size of the pieces the stream is fed in.
    t = "printout"
    write(t, "lines_and_faces", "\x00\x07HEADING\r\n\x1bEBOLD\x1bF plain\r\nAB\b_ over\r\n"
          "\x0cNEXT PAGE\r\n")
    write(t, "escapes_and_cp437", "\x03\x00\x1bGdouble\x1bH\x1b@\x1b0\r\n"
          "\xc9\xcd\xbb\xba\xc8\xbc\r\n\x1b")
    write(t, "wrap_and_overflow", "\x05" + "0123456789" * 10 + "\r\n" + "\n" * 70 + "END")
    write(t, "overstrike_at_margin", "\x3f" + "x" * 80 + "\b\b_\x1bE\x0c\x0c\b\bZ")
    # More different strikes in one cell than it keeps, some again in bold.
    write(t, "one_cell_struck_over", "\x07" + "".join(chr(65 + i % 20) + "\b" for i in range(40))
          + "\x1bE" + "A\bA\bZ\r\n")


def fields():
    t = "fields"
    cases = {
        "one_number": "N\n12",
        "two_numbers": "NN\n1,2",
        "pair_with_blanks": "NN\n 1 , 2 ",
        "text_keeps_commas": "NNT\n1, 2, REST, WITH, COMMAS",
        "text_only": "T\n  padded name  ",
        "empty_line": "N\n",
        "letters": "N\nABC",
        "surplus_field": "N\n1,2",
        "too_few_fields": "NN\n1",
        "too_large": "N\n1e39",
        "largest_float": "N\n3.4028235e38",
        "just_beyond_largest": "N\n3.40282357e38",
        "minus_zero": "N\n-0",
        "smallest_subnormal": "N\n1e-45",
        "underflow": "N\n-1e-50",
        "nan_word": "N\nNAN",
        "infinity_word": "N\nINF",
        "point_first": "N\n.5",
        "point_last": "N\n5.",
        "signed_exponent": "N\n+1.5E+3",
        "exponent_without_digits": "N\n1e",
        "hex": "N\n0x10",
        "control_bytes": "N\n1\x00",
        "text_then_number": "TN\nROSEPATH, 4",
    }
    for name, text in cases.items():
        write(t, name, text)


def number_format():
    t = "number_format"

    def seed(name, value, picture="", bits=None):
        raw = struct.pack("<I", bits) if bits is not None else struct.pack("<f", value)
        write(t, name, raw + picture.encode())

    seed("item_244", 244, "######.#")
    seed("money_2_675", 2.675, "$$#####.##")
    seed("half_up_0_125", 0.125, "#.##")
    seed("exact_decimals", 1708010.25, "$$#####.##")
    seed("minus_zero", 0, "######.#", bits=0x80000000)
    seed("small_negative", -0.04, "######.#")
    seed("ten_million", 1e7)
    seed("just_below_ten_million", 9999999)
    seed("one_ten_thousandth", 0.0001)
    seed("below_one_ten_thousandth", 0.00009999)
    seed("half", 0.5, "#.#")
    seed("too_large_for_picture", 123456789, "####")
    seed("largest_float", 0, "######.#", bits=0x7F7FFFFF)
    seed("smallest_subnormal", 0, "$$#####.##", bits=0x00000001)
    seed("nan", 0, "######.#", bits=0x7FC00000)
    seed("infinity", 0, "$$#####.##", bits=0x7F800000)
    seed("minus_infinity", 0, "", bits=0xFF800000)
    seed("many_decimals", 1.5, "#." + "#" * 70)


def screen_image():
    t = "screen_image"

    def header(length, marker=0xFD, segment=0xB800, offset=0):
        return bytes([marker]) + struct.pack("<HHH", segment, offset, length)

    design = bytes((219 if i % 2 == 0 else 0x1E) for i in range(16384))
    write(t, "designer_file", b"\x00" + header(16384) + design)
    write(t, "eighty_by_25", b"\x00" + header(4000) + design[:4000])
    write(t, "header_only", b"\x00" + header(0))
    write(t, "too_long", b"\x00" + header(16385) + design + b"\x00")
    write(t, "cut_short", b"\x00" + header(100) + design[:50])
    write(t, "wrong_marker", b"\x00" + header(10, marker=0xFE) + design[:10])
    write(t, "short_header", b"\x00\xFD\x00\xB8")
    write(t, "empty_file", b"\x00")
    write(t, "extra_bytes_after", b"\x00" + header(2) + b"\xDB\x1E\xFF\xFF")
    # The place comes from the bytes before the file.
    write(t, "last_page", b"\x01" + struct.pack("<H", 0x3000) + header(0x1000) + design[:0x1000])
    write(t, "past_the_end", b"\x01" + struct.pack("<H", 0x3001) + header(0x1000) + design[:0x1000])
    write(t, "segment_below", b"\x03" + struct.pack("<HH", 0x1000, 0xB700) + header(4) + b"\xDB\x11\xDB\x1E")
    write(t, "keyboard_status_byte", b"\x03" + struct.pack("<HH", 1047, 0) + header(1) + b"\x40")


def handover():
    t = "handover"
    # Linux's terminal flags: a cooked terminal at 38400 baud, 8 bits.
    nccs, b38400 = 32, 0o17
    cooked = struct.pack("<IIIIII", 0o2400, 0o5, 0o2277, 0o100033, b38400, b38400)
    cc = bytes([3, 28, 127, 21, 4, 0, 1, 0, 17, 19, 26] + [0] * (nccs - 11))

    # A memory as runs of equal cells: a count, then the character and attribute.
    def cells(memory):
        out, i = b"", 0
        while i < len(memory):
            j = i + 2
            while j < len(memory) and memory[j:j + 2] == memory[i:i + 2]:
                j += 2
            out += struct.pack("<H", (j - i) // 2) + memory[i:i + 2]
            i = j
        return out

    # A cell screen as its size and runs of equal cells: a count, the
    # character, the foreground's and the background's red, green and blue.
    def cell_screen(columns, rows, runs):
        out = struct.pack("<HH", columns, rows)
        for count, ch, fg, bg in runs:
            out += struct.pack("<HB", count, ch) + bytes(fg) + bytes(bg)
        return out

    def record(width=80, row=0, column=0, flags=(0, 0, 0), attribute=7, status=0,
               terminal=1, saved=1, shown=(1, 80, 0), settings=cooked + b"\x00" + cc,
               memory=bytes(16384), shown_memory=bytes(16384), shown_cells=None, typed=b""):
        head = bytes([width, row, column, *flags, attribute, status, terminal, saved, *shown,
                      1 if shown_cells is not None else 0])
        return (b"VOH4" + head + settings + cells(memory) +
                (cells(shown_memory) if shown[0] else b"") + (shown_cells or b"") +
                struct.pack("<H", len(typed)) + typed)

    menu = bytes(b for c in b"WEAVING MENU" for b in (c, 7)) + bytes(16384 - 24)
    write(t, "terminal_menu", record(row=19, column=28, memory=menu, shown_memory=menu))
    write(t, "plain_designer", record(width=40, row=24, column=39, flags=(1, 1, 1),
                                      attribute=0x1E, status=0x40, terminal=0, saved=0,
                                      shown=(0, 80, 0)))
    write(t, "typed_ahead", record(typed=b"8\rROSE\r\x1b[5~\xc3"))
    write(t, "all_zero_settings", record(settings=bytes(24 + 1 + nccs)))
    write(t, "shown_width_30", record(shown=(1, 30, 0)))
    navy, natural = (0, 0, 128), (240, 230, 200)
    write(t, "cell_screen_160x50", record(shown=(0, 80, 0), shown_cells=cell_screen(
        160, 50, [(5, ord("C"), natural, navy), (160 * 50 - 6, 32, natural, navy),
                  (1, 219, (128, 128, 0), navy)])))
    write(t, "cell_screen_too_small", record(shown=(0, 80, 0), shown_cells=cell_screen(
        79, 25, [(79 * 25, 32, natural, navy)])))


def line_editing():
    t = "line_editing"
    caps, narrow = 1, 2
    number, text, pair, pair_and_text = 0, 4, 8, 12

    def seed(name, settings, keys, pause_every=0):
        write(t, name, bytes([settings, pause_every]) + keys)

    seed("number", number, b"244\r")
    seed("bad_number_then_good", number, b"ABC\r1e39\r12\r")
    seed("backspaces", text, b"ROSX\x7f\x08EPATH\r\x7f\x7f\x7f\r")
    seed("caps_lock", text | caps, b"rosepath\r")
    seed("arrow_keys", text, b"\x1b[A\x1b[1;5D\x1bOPAB\x1bx\r")
    seed("utf8", text, "é░█♥\r".encode() + b"\xc3(\r\xf0\x9f\x98\x80\r")
    seed("unfinished_utf8_pause", text, b"A\xe2\x96", pause_every=3)
    seed("cr_lf", pair, b"1,2\r\n3,4\n5,6\r\r")
    seed("ctrl_d_inside_line", number, b"12\x04\r\x04")
    seed("ctrl_c", text, b"ABC\x03DEF\r")
    seed("longest_line", text, b"X" * 300 + b"\x7f" * 3 + b"\r")
    seed("narrow_wrap_scroll", pair_and_text | narrow, b"1,2," + b"W" * 200 + b"\r" + b"3,4,LAST\r" * 30)
    seed("fields_with_text", pair_and_text, b"1, 2, HELLO, WORLD\r")
    seed("too_few_fields", pair, b"1\r1,2\r")
    seed("control_bytes", text, b"\x00\x01\x02\x1f\x09A\r")
    keys = 16
    seed("program_keys", number | keys,
         b"\x1b[A\x1bOB\x1b[5~\x1b[Z\t\x1b[15~\x1b[[C\x1bOP\x1b[3~\x1b\x1bq\r12\r")
    seed("mouse_reports", text | keys | narrow,
         b"\x1b[<0;12;5M\x1b[<0;12;5m\x1b[<65;81;26M\x1b[M !!\x1b[<2;79;25M\rROSE\r")
    seed("escape_pause", text | keys, b"\x1b", pause_every=1)


def dialogues():
    t = "dialogues"
    # The programs in the order of the suite's registry, which picks them by place.
    with open(os.path.join(ROOT, "suite", "registry.cpp")) as f:
        names = re.findall(r'\{"([A-Z]+)", [a-z:_]*run_', f.read())
    caps, narrow, printer_fails = 16, 32, 64

    def seed(name, program, typed, start=0):
        write(t, name, bytes([names.index(program) | start]) + "\n".join(typed).encode("latin-1"))

    seed("volan_to_yarncalc", "VOLAN", ["2"])
    seed("volan_missing_program", "VOLAN", ["11", ""])
    seed("volan_bad_then_end", "VOLAN", ["ABC", "2.5", "12"])
    placemats = ["PLACEMATS", "3/1/86", "ROSEPATH", "OWN", "30", "6", "10", "10", "2", "21",
                 "3.5", "10", "24", "4", "1708", "24", "1500", "20", "18"]
    seed("yarncalc_placemats", "YARNCALC", placemats + ["Y", "900", "24", "1"] + placemats + ["N", "0"])
    seed("yarncalc_printer_fails", "YARNCALC", placemats + ["N", "0"], printer_fails)
    seed("yarncalc_zeros", "YARNCALC", placemats[:4] + ["0"] * 15 + ["Y", "0", "0", "0"])
    seed("weave_placemats", "WEAVE", placemats + ["N", "0"])
    worked = ["4", "5", "10101", "01110", "11011", "10101"]
    seed("trevans_worked", "TREVANS", worked + ["1"] + worked + ["0"])
    seed("trevalst_worked", "TREVALST", worked + ["1", "2", "3", "1", "", "11", "0"])
    seed("trevans_odd_counts", "TREVANS", ["0", "0", "41", "3", "-2", "2.5", "1E30", "1"])
    seed("trevans_seventeen_columns", "TREVANS",
         ["5", "17"] + ["".join(format(c, "05b")[r] for c in range(17)) for r in range(5)])
    seed("trevalst_nineteen_rows", "TREVALST", ["19", "5"] + [format(r, "05b") for r in range(19)])
    two_rows = ["abcba", "1", "14", "b", "N", "ac", "Q", "N"]
    seed("duoweft_save", "DUOWEFT", two_rows + ["Y", "DESIGN", "", "P", "c", "Q", "N", "Y", "DESIGN", "", "Q"])
    seed("duoweft_change_rows", "DUOWEFT", two_rows + ["N", "", "C", "Y", "1", "abc", "N", "N", "", "T", "Q"])
    seed("duoweft_bad_colours", "DUOWEFT", ["", "a" * 60, "abc", "16", "-1", "x", "1", "14", "zz", "b", "Q"])
    seed("duoshow_designs", "DUOSHOW", ["FULL", "Y", "ROW", "Y", "SHORT", "MARKER", "OVERSIZE",
                                         "MISSING", "", ".", "FULL", "N"])
    seed("letterdr_names", "LETTERDR", ["AC", "1", "AGGA", "1", "", "1", "xAC", "0"])
    seed("letterdr_long_name", "LETTERDR", ["AZ" * 20, "0"], caps)
    seed("tarke_worked", "TARKE", ["1212", "2121", "1212", "", "1", "1122", "1122", "", "0"])
    seed("tarke_wide", "TARKE", ["12" * 128, "21" * 128, "1" * 255, "", "0"], narrow)
    seed("tarke_eighty_rows", "TARKE", ["1" * (r % 7 + 1) for r in range(80)] + ["0"])
    threading = "1 2 3 4 3 2 1 4 1 2 3 4 3 2 1 4 1 2 3 4".split()
    tie_up = ["1,2", "2,3", "3,4", "1,4", "1,3", "2,4"]
    treadling = "1 2 3 4 3 2 1 4 1 2 3 4 3 2".split()
    seed("ddlesson_rosepath", "DDLESSON", threading + tie_up + treadling + ["1"] + threading +
         ["1", "1,1", "0,0", "3.0,3", "9,9", "1e38,-1e38"] + ["0", "7", "20", "21", "-1", "2.5"] * 2 +
         ["5", "6", "0"])
    seed("dalwick_files", "DALWICK", ["MISSING", "CUT.WIF", "DRAFT.WIF", "R", "R", "D", "D", "L", "U",
                                       "p", "S", "COPY.WIF", "S", "DRAFT.WIF", "x", "N", "S",
                                       "DRAFT.WIF", "Y", "q", "1", "COPY.WIF", "Q", "0"])
    seed("dalwick_typed", "DALWICK", ["", "0", "33", "2.5", "4", "4", "", "1,2,3,4,5", "1,,2",
                                       "1,2,3,4", "4,3,2,1", "", "1,2", "", "3,4", "9", "1,4",
                                       "A", "1,2,3,4", "", "D", "X", "Q", "0"], printer_fails)
    seed("blender_across", "BLENDER", ["MISSING", "CUT.WIF", "DRAFT.WIF", "DRAFT.WIF", "3", "1", "0",
                                        "21", "2", "", "", "Q", "1", "DRAFT.WIF", "DRAFT.WIF", "2",
                                        "20", "600", "3", "7", "", "Q", "0"])
    # A loom too small for any blend of the whole repeats: told so, then other
    # steps, other drafts, and the menu.
    seed("blender_no_blend_fits", "BLENDER", ["DRAFT.WIF", "DRAFT.WIF", "1", "2", "", "2", "", "x",
                                               "1", "1", "120", "2", "DRAFT.WIF", "DRAFT.WIF", "2",
                                               "3", "", "2", "2", "N", "3"])


def wif_read():
    t = "wif_read"

    def wif(*sections, end="\r\n"):
        return end.join(line for section in sections for line in section) + end

    head = ["[WIF]", "Version=1.1", "Date=April 20, 1997", "Developers=wif@mhsoft.com",
            "Source Program=VOLAN", "Source Version=1.0.0", "; 2024-05-01 10:30"]
    contents = ["[CONTENTS]", "TEXT=true", "WEAVING=true", "WARP=true", "WEFT=true",
                "COLOR PALETTE=true", "COLOR TABLE=true", "THREADING=true", "TIEUP=true",
                "TREADLING=true"]
    text = ["[TEXT]", "Title=Twill"]
    weaving = ["[WEAVING]", "Shafts=4", "Treadles=4", "Rising Shed=true"]
    warp = ["[WARP]", "Threads=8", "Units=Inches", "Color=1"]
    weft = ["[WEFT]", "Threads=8", "Units=Inches", "Color=2"]
    palette = ["[COLOR PALETTE]", "Entries=2", "Form=RGB", "Range=0,255"]
    table = ["[COLOR TABLE]", "1=255,255,255", "2=0,0,170"]
    threading = ["[THREADING]"] + ["%d=%d" % (i + 1, i % 4 + 1) for i in range(8)]
    tieup = ["[TIEUP]", "1=1,2", "2=2,3", "3=3,4", "4=1,4"]
    treadling = ["[TREADLING]"] + ["%d=%d" % (i + 1, i % 4 + 1) for i in range(8)]
    liftplan = ["[LIFTPLAN]", "1=1,2", "2=2,3", "3=3,4", "4=1,4,64"]
    write(t, "strict_twill", wif(head, contents, text, weaving, warp, weft, palette, table,
                                 threading, tieup, treadling))
    write(t, "liftplan_sinking", wif(head, ["[WEAVING]", "Shafts=64", "Treadles=0",
                                            "Rising Shed=false"], threading, liftplan))
    write(t, "tolerant", "\xef\xbb\xbf; made by hand\n" + wif(
        ["[weaving]", "shafts = 2", "TREADLES=2", "rising shed = yes"],
        ["[Color Table]", "1 = 999,0,0", "2=0,500,999", "3=1,2,3"],
        ["[warp]", "threads=12", "color=1,999,0,0", "; inside"],
        ["[WARP COLORS]", "2=2", "5=3,1,2,3"], ["[WEFT COLORS]", "1=2"],
        ["[color palette]", "Range=0,999"],
        ["[threading]", "1=1,3", "3=2", "20=4"], ["[TIEUP]", "1=1", "5=1,2", "6=4"],
        ["[treadling]", "1=1,6", "2=", "4=5"], ["[PRIVATE]", "no equals here", "x=y"], end="\n"))
    write(t, "no_table", wif(weaving, warp, weft, threading, tieup, treadling))
    write(t, "harness_zero", wif(weaving, ["[THREADING]", "1=0"]))
    write(t, "colour_not_in_table", wif(weaving, table, ["[WARP]", "Color=7"], threading))
    write(t, "beyond_limits", wif(["[WEAVING]", "Shafts=65"], ["[WARP]", "Threads=10001"],
                                  ["[THREADING]", "10001=1", "1=65"]))
    write(t, "no_weaving", wif(threading))
    write(t, "kept_whole", wif(
        ["[WIF]", "Source Program=Other", "[OTHER PRIVATE]", "a=1", "; kept", "  b = [2 "],
        ["[TEXT]", "Title=Kept", "Author=A. Weaver", "[no close=x"],
        ["[NOTES]", "1=first", "[second", "3="], weaving,
        ["[WARP]", "Threads=8", "Units=Centimeters", "Spacing=0.25", "Thickness=1e-3", "Color=0"],
        ["[WEFT]", "Threads=8", "Spacing=12,5", "Color=9"], table,
        ["[WARP SPACING]", "2=0.5", "8=0"], ["[WEFT THICKNESS]", "1=3"],
        ["[THREADING]", "1=0", "2=0,1", "3=", "4=2,0,3"], ["[TIEUP]", "1=0", "2=1,2"],
        ["[TREADLING]", "1=0", "2=", "3=0"], ["[LIFTPLAN]", "1=1,2", "2=0"],
        ["[WARP SYMBOLS]", "1=X"]))
    # Entries of the sections read that are not read, the weft's before the
    # warp's, and the program's version.
    write(t, "kept_entries", wif(
        ["[WIF]", "Source Program=Loomwright", "Source Version=4.2"],
        ["[WEAVING]", "Shafts=4", "Loom Type = Countermarch", "Treadles=4"],
        ["[WEFT]", "Threads=8", "Symbol=o", "Spacing=12,5"],
        ["[WARP]", "Threads=8", "Symbol=#", "Symbol Number="],
        ["[WARP SPACING]", "2=0.5", "3=0"], threading, tieup, treadling))


def editor():
    t = "editor"

    def seed(name, threads, picks, harnesses, treadles, flags, seed, ops):
        write(t, name, bytes([threads, picks, harnesses, treadles, flags]) +
              struct.pack(">I", seed) + bytes(ops))

    # Operation bytes (fuzz/editor_fuzz.cpp): 0-3 arrows, 4/5 Tab, 6/7 pages,
    # 8/9 Home/End, 10 a place, 11 colour, 12 mark, 13 insert, 14 delete,
    # 15 repeat, 16 mirror, 17 reverse, 18 treadle as drawn in, 19 turn,
    # 20/21 harness and treadle counts, 22/23 liftplan and back, 24/25 undo,
    # 26 redo, 27 block drafting (a structure's units, or read back), the
    # rest toggles.
    seed("toggles_and_undo", 15, 15, 3, 3, 2, 1, [31, 0, 31, 3, 31, 4, 31, 24, 26, 24, 24])
    seed("ranges", 20, 10, 7, 6, 6, 2, [3, 3, 12, 3, 3, 3, 15, 3, 16, 17, 13, 14, 4, 4, 12, 1, 1, 17])
    seed("turn_and_liftplan", 11, 23, 63, 9, 9, 3, [19, 22, 23, 18, 20, 5, 21, 70, 19, 24, 24, 24])
    seed("colours", 7, 5, 3, 0, 4, 4, [4, 4, 4, 11, 1, 11, 0, 4, 31, 31, 24, 24])
    seed("no_picks", 47, 0, 0, 64, 1, 5, [4, 4, 31, 13, 31, 19, 18, 19, 9, 7, 200, 24])
    seed("blocks", 9, 9, 4, 4, 2, 7, [27, 1, 24, 27, 3, 27, 250, 31, 24, 26, 24, 24])
    seed("places", 5, 5, 15, 15, 0, 6, [10, 1, 0, 0, 3, 3, 31, 10, 2, 255, 255, 255, 255, 31, 6, 0])


def editor_keys():
    t = "editor_keys"

    def seed(name, threads, picks, harnesses, treadles, flags, seed, steps):
        write(t, name, bytes([threads, picks, harnesses, treadles, flags]) +
              struct.pack(">H", seed) + bytes(steps))

    # Step bytes (fuzz/editor_keys_fuzz.cpp): below 64 a letter of the key
    # table ("URIXMDYBTWCLVFPH urixmdybtwclvfph Z1!"), 64-127 an arrow, Tab,
    # page or other key, 128-175 a press or wheel turn on the cell of the
    # next two bytes, 176-191 a function key, above that a typed answer.
    seed("toggles_and_undo", 12, 10, 4, 4, 1, 1, [16, 64 + 3, 16, 0, 1, 0, 0])
    seed("range", 30, 20, 8, 8, 0, 2, [4, 64 + 3, 64 + 3, 64 + 3, 5, 192 + 1, 6, 7])
    seed("counts_and_liftplan", 20, 20, 4, 6, 1, 3, [10, 192 + 2, 192 + 3, 11, 11, 9, 192 + 7])
    seed("mouse", 40, 40, 16, 10, 1, 4, [131, 4, 3, 129, 12, 30, 128, 12, 30, 130, 1, 1])
    seed("help_and_view", 8, 8, 2, 2, 0, 5, [15, 64 + 4, 12, 176, 0, 64 + 5])
    seed("no_picks", 0, 0, 1, 0, 0, 6, [16, 64 + 4, 16, 2, 3, 8, 9, 131, 5, 5])


def web_protocol():
    t = "web_protocol"
    shutil.rmtree(os.path.join(CORPUS, t), ignore_errors=True)

    def frame(payload):
        return struct.pack(">I", len(payload)) + payload

    def key(kind, ch=0, number=0, button=0, row=0, column=0):
        return frame(bytes([ord("K"), kind, ch, number, button]) + struct.pack(">HH", row, column))

    def update(kind, columns, rows, flags, row, column, runs):
        body = b"".join(struct.pack(">HHH", r, c, len(cells) // (2 if kind == 0 else 7)) + cells
                        for r, c, cells in runs)
        return frame(b"S" + struct.pack(">BHHBHH", kind, columns, rows, flags, row, column) + body)

    def whole_text(width, cells):
        return update(0, width, 25, 7, 19, 28,
                      [(r, 0, cells[2 * width * r:2 * width * (r + 1)]) for r in range(25)])

    menu = bytes(b for c in b"WEAVING MENU" for b in (c, 7)) + bytes(4000 - 24)
    write(t, "menu_screen", whole_text(80, menu) +
          update(0, 80, 25, 3 | 8, 19, 29, [(19, 28, b"5\x07")]))
    write(t, "designer_screen", whole_text(40, bytes([0xDB, 0x9E]) * 1000))
    cells = bytes([0xDB, 0, 0, 128, 255, 255, 0]) * 80
    write(t, "cell_screen", update(1, 80, 25, 6, 0, 0, [(r, 0, cells) for r in range(25)]) +
          update(1, 80, 25, 2, 24, 79, [(24, 79, b"x\x01\x02\x03\x04\x05\x06")]))
    write(t, "offer", frame(b"O\x02\x04OPEN" + bytes([0, ord("O"), 0, 0, 0, 0, 0, 0]) +
                            b"\x04KEYS" + bytes([18, 0, 1, 0, 0, 0, 0, 0])))
    write(t, "size", frame(b"Z\x01\x40\x00\x78") + frame(b"Z\x02\x00\x01\x00"))
    write(t, "typed_line", key(0, ord("5")) + key(2) + key(0, 0x82) + key(1))
    write(t, "every_key", b"".join(key(k) for k in range(1, 18)) + key(18, number=10))
    write(t, "mouse", key(19, button=1, row=1, column=1) + key(19, button=5, row=256, column=512))
    write(t, "cut_short", key(10)[:7])
    write(t, "length_zero", b"\x00\x00\x00\x00" + key(10))
    write(t, "too_long", struct.pack(">I", 1 << 20) + bytes(4006))


def dtx_read():
    t = "dtx_read"

    def dtx(*sections, end="\r\n"):
        return end.join(line for section in sections for line in section) + end

    head = ["@@StartDTX", "%%version 1", "", "@@Description", "Twill", "",
            "@@Imprint", "PCW 4.2.0 Silver", "", "@@Private", ""]
    info = ["@@Info", "%%shafts 4 ", "%%treadles 6 ", "%%ends 8", "%%picks 8"]
    threading = ["@@Threading", "1  2  3  4  0  2  3  4"]
    tieup = ["@@Tieup", "001101", "011010", "110001", "100110"]
    treadling = ["@@Treadling", " 1  2,", " 3  0  4  5, 6  3  1  2"]
    palette = ["@@Color Palet", "255,255,255", "200,0,0", "0,0,160"]
    colours = ["@@Warp Colors", "1 1 0 2 0 0 1 1", "@@Weft Colors", "2 2 2 0 0 2"]
    spacing = ["@@Warp Spacing", "4  4  2  2", "@@Weft Thickness", "1 2 3"]
    notes = ["@@Notes", "Woven in 2024", "for the guild", "@@EndDTX"]
    write(t, "treadled", dtx(head, info, threading, tieup, treadling, palette, colours,
                             spacing, notes))
    write(t, "liftplan_sinking", dtx(
        ["@@Info", "%%shafts 8", "%%ends 8", "%%picks 5"], ["@@Threading", "1 2 3 4 5 6 7 8"],
        ["@@Liftplan", "%%%%sinking", "11000011", "0110 0110", "00111100", "10011001"]))
    write(t, "no_treadling", dtx(info, threading, end="\n"))
    write(t, "beyond_limits", dtx(["@@Info", "%%shafts 65", "%%ends 10001"],
                                  ["@@Threading", "1 65 -1 x"], ["@@Tieup", "0120"]))
    write(t, "colour_not_in_palette", dtx(threading, palette, ["@@Warp Colors", "3 7"]))
    # A spacing or thickness of 0 is none given: the yarn's.
    write(t, "zero_measures", dtx(info, threading, tieup, treadling,
                                  ["@@Warp Spacing", "4 4 0 2", "@@Warp Thickness", "0 0",
                                   "@@Weft Thickness", "0 3"]))


def wpo_read():
    t = "wpo_read"

    def wpo(version, kind, shafts, treadles, ends, picks, threading, warp, weft,
            weaving, table, after=b""):
        head = bytes([123, version, kind, 10, shafts, treadles, 0, 0, 0, 20, 24, 0, 0])
        head += struct.pack(">HH", ends, picks) + bytes(7)

        def lst(values):
            return struct.pack(">H", len(values)) + bytes(values)
        return (head + lst(threading) + lst(warp) + lst(weft) + weaving + bytes(66) +
                bytes([len(table)]) + b"".join(bytes(c) for c in table) + after)

    def masks(values, bits, counted=True):
        width = (bits + 7) // 8
        body = b"".join(v.to_bytes(width, "little") for v in values)
        return (struct.pack(">H", len(values)) if counted else b"") + body

    table = [(255, 255, 255), (200, 0, 0), (0, 0, 160)]
    twill = [1, 2, 3, 4]
    write(t, "single_treadles", wpo(7, 101, 4, 4, 4, 4, twill, [0, 0, 1, 1], [2, 2, 2, 2],
                                    masks([3, 6, 12, 9], 4, False) + bytes([0, 4, 1, 2, 3, 4]),
                                    table))
    write(t, "multiple_treadles", wpo(
        7, 102, 12, 10, 300, 20, [i % 12 + 1 for i in range(300)], [i % 2 for i in range(400)],
        [0, 1], masks([(7 << i) | 1 << 11 for i in range(10)], 12, False) +
        masks([1 << (p % 10) | 1 << ((p + 3) % 10) for p in range(20)], 10), table[:2]))
    write(t, "liftplan_old_colours", wpo(
        3, 100, 16, 0, 16, 260, list(range(1, 17)), [0], [1],
        masks([((0x0F0F << p % 16) | (0x0F0F >> (16 - p % 16))) & 0xFFFF for p in range(260)], 16),
        [(63, 63, 63), (0, 32, 63)], b"thickness not read"))
    write(t, "beyond_limits", wpo(7, 101, 65, 4, 10001, 4, [65], [], [], b"", []))
    write(t, "truncated", wpo(7, 100, 4, 0, 4, 4, twill, [], [], masks([1, 2], 4), table)[:60])


def loom_drivers():
    """A weaving session of each loom: its greeting, asks, lifts, errors."""
    t = "loom_drivers"
    kinds = ["none", "avl-cd1", "avl-cd2", "avl-cd4", "seguin", "toika", "leclerc",
             "arm-patronic", "arm-designer"]

    def feed(data):
        out = b""
        if isinstance(data, str):
            data = data.encode("latin-1")
        for i in range(0, len(data), 24):
            piece = data[i:i + 24]
            out += bytes([len(piece) - 1]) + piece
        return out

    def lift(ones):
        return bytes([200, len(ones)]) + bytes(1 if c == "1" else 0 for c in ones)

    def seed(kind, harnesses, negative, *ops):
        write(t, kind, bytes([kinds.index(kind), harnesses, negative]) + b"".join(ops))

    seed("none", 4, 0, lift("1010"), feed("x"))
    seed("avl-cd1", 8, 1, lift("1100"), feed("\x7f\x03\x62\x03\x61\x03\x62\x03"),
         lift("0110"), feed("zz\x03\x62\x03"))
    seed("avl-cd2", 16, 0, lift("1" * 16), feed("\x7f\x03\x62\x03"), feed("\x61\x03\x62\x03"),
         lift("0101"), bytes([250]))
    seed("avl-cd4", 0, 0, lift("1010"),
         feed("<Compu-Dobby IV, 24H, Neg Dobby, HW A.1, FW 0.1.0>\n\r<Password:><ready><down>"),
         feed("<ready><ready><up><down>"), lift("0000"), feed("<ready><Error: jam><what>"))
    seed("seguin", 8, 0, lift("10100000"), feed("=s1\r=s5\r=u1\r=s9\r=s1\r=c00000005\r"),
         bytes([241]), feed("=v001\r=x\r"))
    seed("toika", 12, 0, lift("100000000100"), feed("\x01\x01"), lift("01"), feed("\x02\x07"))
    seed("leclerc", 16, 0, lift("1"), feed("\x1bS\x04\r\x1bC\r"), lift("01"),
         feed("\x1bT\r\x1bS\r\r\x1bS\x04\r\x1b?\r"))
    seed("arm-patronic", 24, 0, lift("101"), feed("M)D14.50K0AB\r\r\r\rQ"), lift("1" * 24),
         feed("\r\rZ\r\rQ"))
    seed("arm-designer", 8, 1, lift("1"), feed("1100"), lift("01"), feed("101x"))


def blocks():
    t = "blocks"

    # Bytes (fuzz/blocks_fuzz.cpp): threads, picks, harnesses - 1, treadles
    # (0: a liftplan), flags (1 sinking, 2 tabby, 4 pairs, 8 colours), the
    # structure's place in the list, units - 1, threads in a unit, lifts of
    # a twill; then a byte a thread, a tie, a pick.
    def seed(name, threads, picks, harnesses, treadles, flags, structure, cells):
        write(t, name, bytes([threads, picks, harnesses - 1, treadles, flags, structure, 1, 4, 3]
                             + cells))

    star = [0, 1, 1, 3, 2, 0, 3, 0]
    for place, name in enumerate(["twill", "summer_and_winter", "double_two_tie", "overshot",
                                  "monks_belt", "crackle", "ms_and_os", "bronson_lace",
                                  "spot_bronson", "huck_lace", "swedish_lace", "double_weave"]):
        blocks_of = 2 if name == "ms_and_os" else 4
        cells = [c % blocks_of for c in star] + [1, 2, 4, 8][:blocks_of] + [0, 1, 2, 3, 2, 1][:6]
        seed(name, len(star), 6, blocks_of, blocks_of, 2 | 8, place, cells)
    seed("liftplan_pairs", 6, 4, 3, 0, 2 | 4, 1, [0, 1, 2, 2, 1, 0, 1, 3, 6, 0])


def weaving():
    """Bytes (fuzz/weaving_fuzz.cpp): flags (1 sinking, 2 weft colours, 4 end 1
    on the right), threads, picks, harnesses - 1, treadles (0: a liftplan), two
    bytes of the generator's seed; then a move a byte: 0 the next pick, 1 a
    step back, 2 weave or unweave, 3 a jump (to the next byte), 4 tabby, 5
    separators, 6 a threading group (group, side, on or back), else the screen
    drawn (columns, rows, dobby, threading)."""
    t = "weaving"
    write(t, "twill_woven_and_unwoven", bytes([0, 8, 4, 3, 4, 0, 7, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0,
                                               8, 0, 0, 0, 0]))
    write(t, "liftplan_tabby_separators", bytes([2, 16, 6, 7, 0, 1, 2, 4, 5, 0, 0, 0, 0, 0, 0, 0,
                                                 8, 80, 25, 1, 0, 2, 0, 0, 3, 2, 8, 240, 79, 0, 0]))
    write(t, "threading_from_the_right", bytes([4, 12, 2, 3, 0, 9, 9, 6, 4, 1, 1, 6, 4, 1, 1,
                                                8, 0, 0, 1, 1, 6, 4, 1, 0]))
    write(t, "one_pick_sinking_no_threads", bytes([1, 0, 0, 63, 2, 5, 5, 2, 0, 0, 1, 1, 4, 5, 0,
                                                   8, 159, 79, 1, 0]))


def found():
    """Inputs that once broke a target, kept in fuzz/found/<target>/ as found."""
    here = os.path.join(HERE, "found")
    for target in sorted(os.listdir(here)) if os.path.isdir(here) else []:
        for name in sorted(os.listdir(os.path.join(here, target))):
            with open(os.path.join(here, target, name), "rb") as f:
                write(target, "found_" + name, f.read())


if __name__ == "__main__":
    if os.path.isdir(CORPUS):
        shutil.rmtree(CORPUS)
    for make in [drawdown_analysis, fabric_analysis, letter_draft, lesson_drawdown,
                 fields, number_format, screen_image, line_editing, dialogues, wif_read,
                 dtx_read, wpo_read, handover, printout, web_protocol, editor, editor_keys,
                 loom_drivers, blocks, weaving, found]:
        make()
