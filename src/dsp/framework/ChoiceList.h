#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvel::DSP
{
// The names of a choice's values, read like a vector of texts. Copies share one list: every modulation
// destination chooser of an instance holds the same hundred and more names once instead of a copy each,
// and a name appended through any copy is seen through all of them.
class ChoiceList
{
public:
    using value_type = std::string;
    using size_type = std::size_t;
    using const_iterator = std::vector<std::string>::const_iterator;
    using iterator = const_iterator;

    ChoiceList() : names(std::make_shared<std::vector<std::string>>()) {}
    // Implicit, as the vector of texts it takes.
    ChoiceList(std::vector<std::string> texts)
        : names(std::make_shared<std::vector<std::string>>(std::move(texts)))
    {
    }

    size_type size() const { return names->size(); }
    bool empty() const { return names->empty(); }
    const std::string& operator[](size_type i) const { return (*names)[i]; }
    const_iterator begin() const { return names->begin(); }
    const_iterator end() const { return names->end(); }
    // Implicit: whatever reads a vector of texts reads the list.
    operator const std::vector<std::string>&() const { return *names; }

    // Seen by every copy.
    void append(std::string text) { names->push_back(std::move(text)); }
    void reserve(size_type count) { names->reserve(count); }

    // Whether both read the same list, not merely equal names.
    bool sharesWith(const ChoiceList& other) const { return names == other.names; }

    friend bool operator==(const ChoiceList& a, const std::vector<std::string>& b) { return *a.names == b; }
    friend bool operator==(const std::vector<std::string>& a, const ChoiceList& b) { return a == *b.names; }
    friend bool operator==(const ChoiceList& a, const ChoiceList& b) { return *a.names == *b.names; }

private:
    std::shared_ptr<std::vector<std::string>> names;
};
} // namespace Korvel::DSP
