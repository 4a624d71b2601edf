/*
 * Keeps both ends of each link in step, so that a subject or a listener can go first without
 * leaving a dangling pointer in the other.
 */
#include "viewer/events.h"

#include <algorithm>

namespace qv {

Subject::~Subject() {
    while (!listeners_.empty()) listeners_.front()->disconnect(this);
}

void Subject::notify(const UiEvent& event) {
    for (next_ = 0; next_ < listeners_.size();) listeners_[next_++]->notify(event, this);
}

void Subject::removeListener(Listener* listener) {
    // Erasing shifts the later listeners, so a broadcast under way is ended, not resumed at a
    // wrong index.
    std::erase(listeners_, listener);
    next_ = listeners_.size();
}

Listener::~Listener() {
    for (Subject* subject : subjects_) subject->removeListener(this);
}

void Listener::connect(Subject* subject) {
    if (!subject || std::ranges::count(subjects_, subject)) return;
    subjects_.reserve(subjects_.size() + 1);  // so that a full heap cannot leave half a link
    subject->addListener(this);
    subjects_.push_back(subject);
}

void Listener::disconnect(Subject* subject) {
    if (!subject) return;
    subject->removeListener(this);
    std::erase(subjects_, subject);
}

}  // namespace qv
