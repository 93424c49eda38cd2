#include "loom/session.h"

namespace volan::loom {

Session::Session(Config config, std::optional<LoomLog> log)
    : config_(std::move(config)), log_(std::move(log)), driver_(make_driver(config_)) {}

Session::~Session() { close(); }

void Session::close() {
  if (link_) {
    send(driver_->stop());
    if (log_) log_->note("CLOSED");
  }
  link_.reset();
}

void Session::send(const std::string& bytes) {
  if (bytes.empty() || !link_) return;
  if (log_) log_->sent(bytes);
  if (auto lost = link_->write(bytes)) lose(*lost, Clock::now());
}

void Session::lose(const std::string& why, Clock::time_point now) {
  link_.reset();
  if (why != status_ && log_) log_->note(why);
  status_ = why;
  next_open_ = now + retry_interval;
}

void Session::try_open(Clock::time_point now) {
  auto opened = Link::open(config_);
  if (auto* why = std::get_if<std::string>(&opened)) {
    lose(*why, now);
    return;
  }
  link_.emplace(std::move(std::get<Link>(opened)));
  if (log_) log_->note("OPENED " + where_of(config_));
  // A new link is a new conversation: a fresh driver, the start, then the
  // lift of the pick the weaving stands at.
  driver_ = make_driver(config_);
  opened_at_ = last_heard_ = last_reminded_ = connecting_since_ = now;
  send(driver_->start());
  if (lift_ && link_) send(driver_->set_lift(*lift_));
  if (weaving_ && link_ && !driver_->direction_from_loom()) send(driver_->set_direction(*weaving_));
}

std::vector<Event> Session::poll(Clock::time_point now) {
  std::vector<Event> events;
  if (config_.kind == Kind::none) return events;
  if (!link_) {
    if (started_ && now < next_open_) return events;
    started_ = true;
    try_open(now);
    if (!link_) return events;
  }
  auto read = link_->read_available();
  if (!read.bytes.empty()) {
    if (log_) log_->received(read.bytes);
    last_heard_ = now;
    events = driver_->feed(read.bytes);
    for (const auto& e : events) {
      if (e.type == Event::junk) junk_ += e.count;
      if (e.type == Event::error && log_) log_->note(e.text);
    }
    send(driver_->pending_output());
  }
  if (read.lost) {
    lose(*read.lost, now);
    return events;
  }
  if (!link_) return events;
  if (link_->looking_up()) {
    connecting_since_ = now;  // the name server's own timeouts bound a lookup
  } else if (link_->connecting() && now - connecting_since_ >= answer_wait) {
    lose(not_answering(config_, "CONNECTION TIMED OUT"), now);
    return events;
  }
  if (now - last_heard_ >= quiet_interval && now - last_reminded_ >= quiet_interval) {
    last_reminded_ = now;
    send(driver_->quiet());
  }
  if (!link_) return events;
  if (driver_->answered()) {
    status_.clear();
  } else if (driver_->answers_the_host() && now - opened_at_ >= answer_wait) {
    std::string why = not_answering(config_, "NO REPLY");
    if (why != status_ && log_) log_->note(why);
    status_ = why;
  }
  return events;
}

void Session::set_lift(const std::vector<bool>& lifted) {
  lift_ = lifted;
  if (link_)
    send(driver_->set_lift(lifted));
  else
    driver_->set_lift(lifted);  // the harness count follows the draft
}

void Session::set_direction(bool weaving) {
  weaving_ = weaving;
  if (link_) send(driver_->set_direction(weaving));
}

}  // namespace volan::loom
