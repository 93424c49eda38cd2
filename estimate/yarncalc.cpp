/*
 * Carries the weaver through one long dialogue that turns typed measurements into yarn quantities
 * and costs. Answers collect in an EstimateInputs, and compute_estimate runs again on what is
 * filled in so far each time a new figure is due. Worksheet sends the results to the screen and,
 * when printing is on, to the printer as well. The order of the questions matters, because a
 * result can use only the answers given before it. The loop has no exit of its own; a run ends
 * inside the calls it makes.
 */
#include "estimate/yarncalc.h"

#include <string>
#include <vector>

#include "estimate/estimate.h"
#include "suite/closing.h"

namespace volan::estimate {

namespace {

// Yards and pounds; costs.
constexpr std::string_view quantity_picture = "######.#";
// The picture sets a least width, not a limit: 1708018 comes out whole as $1708018.00, one
// character wider than the ten given here. A negative amount has its sign before the dollar sign,
// as in -$122.50.
constexpr std::string_view money_picture = "$$#####.##";
// Shown in place of a result that a divisor of 0 leaves undefined.
constexpr std::string_view not_defined = "NOT DEFINED (DIVISOR IS 0)";
// Every result line starts its label here, on both devices.
constexpr int result_column = 10;

// The screen and, for YARNCALC, the printer of one estimate.
class Worksheet {
 public:
  // The console is kept by reference, so it must outlive the worksheet; printing stays fixed for
  // the whole run.
  Worksheet(Console& con, bool printing) : con_(con), printing_(printing) {}

  float ask_number(std::string_view prompt) {
    float value = 0;
    con_.input_values(prompt, true, {&value});
    return value;
  }

  std::string ask_text(std::string_view prompt) {
    std::string text;
    con_.input_values(prompt, true, {&text});
    return text;
  }

  // Drops the line when printing is off, so the dialogue can echo answers without asking which
  // devices are in use.
  void print(const std::vector<Item>& items) {
    if (printing_) con_.printer_items(items);
  }

  // A result through its picture: the label on each device, then the value,
  // or the text that says it is undefined.
  void result(std::string_view screen_label, std::string_view printer_label,
              std::string_view picture, Reckoned value) {
    con_.print_items({tab(result_column), screen_label, semi});
    // The value may be read only after this test, since an undefined result has none.
    if (value)
      con_.print_picture(picture, *value);
    else
      con_.print_items({not_defined});
    if (!printing_) return;
    con_.printer_items({tab(result_column), printer_label, semi});
    if (value)
      con_.printer_picture(picture, *value);
    else
      con_.printer_items({not_defined});
  }

  // A result as a number item rather than through a picture.
  void count(std::string_view screen_label, std::string_view printer_label, float value) {
    // A number item brings its own spacing: 244 has a blank before it for the sign and one after,
    // and -10 puts its minus in the leading place.
    con_.print_items({tab(result_column), screen_label, num(value)});
    print({tab(result_column), printer_label, num(value)});
  }

 private:
  Console& con_;
  bool printing_;
};

}  // namespace

void run_estimate(Console& con, EstimateDevices devices) {
  const bool printing = devices == EstimateDevices::screen_and_printer;
  Worksheet sheet(con, printing);
  // Clears once, ahead of the loop; later rounds start on an empty screen because the closing
  // choice is told to clear it.
  con.clear_screen();
  for (;;) {
    con.print_items({"     COMPUTER PROGRAM FOR WEAVING CALCULATIONS"});
    sheet.print({"   MATERIALS' ESTIMATE FOR A WEAVING PROJECT"});

    // The project description, echoed as typed.
    std::string item = sheet.ask_text("ITEM TO BE WOVEN");
    sheet.print({""});
    sheet.print({""});
    sheet.print({"ITEM TO BE WOVEN:", item});
    std::string date = sheet.ask_text("DATE");
    sheet.print({"DATE:", date});
    std::string pattern = sheet.ask_text("PATTERN");
    sheet.print({"PATTERN:", pattern});
    std::string source = sheet.ask_text("PATTERN SOURCE");
    sheet.print({"PATTERN SOURCE:", source});

    // The warp length: each item with its allowances, then the loom waste.
    EstimateInputs in;
    // The inputs are declared inside the loop, so a repeated worksheet starts afresh and no
    // overshot carries over from the round before.
    in.item_length = sheet.ask_number("LENGTH OF ITEM (INCHES)");
    sheet.print({""});
    sheet.print({""});
    sheet.print({"LENGTH OF ITEM (INCHES): ", num(in.item_length)});
    in.hem_allowance = sheet.ask_number("ALLOWANCE FOR HEMS OR FRINGES  (INCHES)");
    sheet.print({"ALLOWANCE FOR HEMS OR FRINGES  (INCHES): ", num(in.hem_allowance)});
    in.take_up = sheet.ask_number("ALLOWANCE FOR TAKEUP   (%)");
    sheet.print({"ALLOWANCE FOR TAKEUP: ", num(in.take_up), "%"});
    in.shrinkage = sheet.ask_number("ALLOWANCE FOR SHRINKAGE IN WASHING   (%)");
    sheet.print({"ALLOWANCE FOR SHRINKAGE IN WASHING: ", num(in.shrinkage), "%"});
    in.item_count = sheet.ask_number("NUMBER OF ITEMS TO BE MADE ");
    sheet.print({"NUMBER OF ITEMS TO BE MADE: ", num(in.item_count)});
    in.loom_waste = sheet.ask_number("LOOM WASTE (INCHES)");
    sheet.print({"LOOM WASTE (INCHES): ", num(in.loom_waste)});
    // The record is only partly filled here, so warp_yards is the one figure to take from it; the
    // others wait for later answers.
    sheet.result("WARP LENGTH IN YARDS - ", "WARP LENGTH IN YARDS= ", quantity_picture,
                 compute_estimate(in).warp_yards);

    // The weaver's own warp length replaces the computed one, whatever it is.
    in.changed_warp_yards = sheet.ask_number("INCREASE WARP LENGTH TO  (YARDS)");
    // Later figures follow this length, which may also be shorter than the computed one: with 244
    // ends, 3.5 yards give 854.0 warp yards and 2 yards give 488.0.
    sheet.print({"CHANGED WARP LENGTH TO  (YARDS): ", num(in.changed_warp_yards)});

    in.width_in_reed = sheet.ask_number("WIDTH IN REED  (INCHES)");
    sheet.print({"WIDTH IN REED  (INCHES): ", num(in.width_in_reed)});
    in.ends_per_inch = sheet.ask_number("ENDS PER INCH");
    sheet.print({"ENDS PER INCH: ", num(in.ends_per_inch)});
    in.balance_threads = sheet.ask_number("NUMBER OF BALANCE THREADS  (+ OR -)");
    sheet.print({"NUMBER OF BALANCE THREADS: ", num(in.balance_threads)});
    // Width times ends per inch, plus the balance threads: 10 * 24 + 4 = 244. A negative balance
    // can take the total below 0.
    sheet.count("TOTAL ENDS - ", "TOTAL ENDS= ", compute_estimate(in).total_ends);
    sheet.result("TOTAL WARP YARDS - ", "TOTAL WARP YARDS= ", quantity_picture,
                 compute_estimate(in).total_warp_yards);

    in.warp_yards_per_pound = sheet.ask_number("WARP YARDS PER POUND");
    sheet.print({"WARP YARDS PER POUND: ", num(in.warp_yards_per_pound)});
    sheet.result("TOTAL WARP IN POUNDS - ", "TOTAL WARP IN POUNDS= ", quantity_picture,
                 compute_estimate(in).warp_pounds);

    in.picks_per_inch = sheet.ask_number("WEFT PICKS PER INCH");
    sheet.print({"WEFT PICKS PER INCH: ", num(in.picks_per_inch)});
    // Loom waste is not woven: 3.5 yards are 126 inches, less 21 leaves 105, and 105 / 36 yards *
    // 24 picks * (244 / 24) inches of width gives 711.7. With 0 ends per inch this is undefined.
    sheet.result("TOTAL WEFT YARDS-", "TOTAL WEFT YARDS= ", quantity_picture,
                 compute_estimate(in).total_weft_yards);

    in.weft_yards_per_pound = sheet.ask_number("WEFT YARDS PER POUND");
    sheet.print({"WEFT YARDS PER POUND: ", num(in.weft_yards_per_pound)});
    sheet.result("TOTAL WEFT IN POUNDS - ", "TOTAL WEFT IN POUNDS= ", quantity_picture,
                 compute_estimate(in).weft_pounds);

    in.warp_unit_cost = sheet.ask_number("UNIT COST OF WARP  ($/LB)");
    sheet.print({"UNIT COST OF WARP  ($/LB): ", num(in.warp_unit_cost)});
    sheet.result("TOTAL COST OF WARP - ", "TOTAL COST OF WARP= ", money_picture,
                 compute_estimate(in).warp_cost);

    in.weft_unit_cost = sheet.ask_number("UNIT COST OF WEFT  ($/LB)");
    sheet.print({"UNIT COST OF WEFT  ($/LB): ", num(in.weft_unit_cost)});
    // The cost comes from the unrounded weight: 711.7 / 1500 shows as 0.5 pounds, yet at 18
    // dollars a pound it costs $8.54, not $9.00.
    sheet.result("TOTAL COST OF WEFT - ", "TOTAL COST OF WEFT= ", money_picture,
                 compute_estimate(in).weft_cost);

    // An overshot pattern weft is a third yarn; its answer is not echoed.
    in.overshot = !answers_no_overshot(sheet.ask_text("IS THERE AN OVERSHOT?  (Y OR N)"));
    // Only a lone N or n means no, with blanks around it ignored; NO or an empty answer counts as
    // yes and leads to the two extra questions.
    if (in.overshot) {
      in.overshot_yards_per_pound = sheet.ask_number("OVERSHOT YARDS PER POUND");
      sheet.print({"OVERSHOT YARDS PER POUND: ", num(in.overshot_yards_per_pound)});
      // The overshot is reckoned as long as the weft: 711.7 yards at 900 to the pound show as 0.8.
      sheet.result("TOTAL OVERSHOT IN POUNDS - ", "TOTAL OVERSHOT IN POUNDS= ", quantity_picture,
                   compute_estimate(in).overshot_pounds);
      in.overshot_unit_cost = sheet.ask_number("UNIT COST OF OVERSHOT   ($/LB)");
      sheet.print({"UNIT COST OF OVERSHOT   ($/LB): ", num(in.overshot_unit_cost)});
      sheet.result("TOTAL COST OF OVERSHOT - ", "TOTAL COST OF OVERSHOT= ", money_picture,
                   compute_estimate(in).overshot_cost);
    }

    // Warp and weft alone make 10.00 + 8.54 = 18.54; an overshot of 18.98 raises it to 37.52. One
    // undefined part makes the total undefined.
    sheet.result("TOTAL PROJECT COST - ", "TOTAL PROJECT COST= ", money_picture,
                 compute_estimate(in).project_cost);

    // Two empty printer lines separate this worksheet from the next.
    suite::closing_choice(
        con, suite::ClosingVariant{.lines_before = 3, .clear = true, .printer_lines = printing});
  }
}

// Fixes the devices so that the function takes only a console, the form in which main hands it to
// suite::run.
void run_yarncalc(Console& con) { run_estimate(con, EstimateDevices::screen_and_printer); }

void run_weave(Console& con) { run_estimate(con, EstimateDevices::screen_only); }

}  // namespace volan::estimate
