// What the front ends that run a program for real (the terminal and the
// plain one) share: the printer, the folder of the other programs and the
// drafts folder are handed in by run_program, which owns them, and the
// program switch asks the same of every kind, so run_program never asks
// which kind it has.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "console/front/drafts.h"
#include "console/front/handover.h"
#include "console/front/printer.h"
#include "console/front/programs.h"
#include "console/frontend.h"

namespace volan {

// Thrown when the screen cannot be written where it goes (a full disk, a
// closed pipe): the program cannot go on unseen, so it ends.
struct OutputFailed {
  int error;  // errno
};

class RealFrontEnd : public FrontEnd {
 public:
  RealFrontEnd(Printer& printer, const ProgramFolder& programs)
      : printer_(printer), programs_(programs) {}
  bool program_exists(std::string_view name) override {
    return !unstartable_.count(std::string(name)) && programs_.installed(name);
  }
  // The program could not be started after all (exec failed): from now on
  // it counts as not installed.
  void cannot_start(std::string_view name) { unstartable_.insert(std::string(name)); }
  PrinterResult printer_write(std::string_view bytes, std::string& error) override {
    return printer_.write(bytes, error, [this] { return stop_requested(); });
  }
  // The program ends or switches while a printer command may still be
  // printing: once the wait has lasted half a second the weaver is told
  // (show_printer_wait), until it ends; Ctrl-C and signals still stop it.
  PrinterResult printer_close(std::string& error) override {
    auto word_at = std::chrono::steady_clock::now() + printer_wait_unsaid;
    bool said = false;
    PrinterResult result = printer_.close(error, [&] {
      if (!said && std::chrono::steady_clock::now() >= word_at) {
        said = true;
        show_printer_wait(true);
      }
      return stop_requested();
    });
    if (said) show_printer_wait(false);
    return result;
  }
  static constexpr std::chrono::milliseconds printer_wait_unsaid{500};
  // Shows that the printer is waited for (true), or that the wait is over.
  virtual void show_printer_wait(bool) {}
  // Whether the weaver has asked to stop (Ctrl-C, a signal) while the
  // program waits for something other than a typed line (the printer).
  virtual bool stop_requested() { return false; }
  // The drafts folder, owned by run_program like the printer; none until given.
  void keep_drafts_in(const DraftFolder& drafts) { drafts_ = &drafts; }
  bool keeps_drafts() const override { return drafts_ && drafts_->keeps(); }
  bool keep_draft(std::string_view program, std::string_view text, std::string& error) override {
    return !drafts_ || drafts_->keep(program, text, error);
  }
  // The program switches to another one: what the next program needs of
  // this front end goes into the handover.
  virtual void hand_over(Handover& h) = 0;
  // How run_program starts the next program: at once, where the program
  // chose it, so that nothing of the program is unwound on the way; the
  // starter returns only when the program could not be started.
  using Starter = std::function<void(std::string_view, const Screen&, std::uint8_t)>;
  void start_programs_with(Starter starter) { starter_ = std::move(starter); }
  void switch_now(std::string_view program, const Screen& screen, std::uint8_t status) override {
    if (starter_) starter_(program, screen, status);
  }
  // Leaving the suite, or a switch that failed: the terminal as it was,
  // the last screen left in view.
  virtual void leave() {}
  // The exit status of a program stopped by Ctrl-C or a signal.
  virtual int interrupted_status() const { return 130; }

 protected:
  // The front end is about to wait for the weaver: what a switch needs is
  // looked for now, while nobody waits for it.
  void before_waiting() const { programs_.find_now(); }

 private:
  Printer& printer_;
  const ProgramFolder& programs_;
  const DraftFolder* drafts_ = nullptr;
  std::set<std::string> unstartable_;
  Starter starter_;
};

}  // namespace volan
