// Form layouts: a JSON tree of named nodes. Every member is type-checked so a broken layout names
// the form and the exact place that is wrong.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/LayoutLoader.h"
#include "platform/engine/UIForm.h"
#include "platform/services/Assets.h"

namespace numerge::platform {

namespace {

// A read-only JSON document in a few flat arrays, built from the events of the JSON parser (which
// decides and words every error), so a layout costs no tree of maps.
// Members are kept as a map would keep them: sorted by key, the last of a repeated key winning.
class JsonDoc {
public:
    // Numbers keep the kind the parser reported, so that get converts from the exact value and not
    // by way of a double.
    enum class Kind : uint8_t { Null, Bool, Integer, Unsigned, Float, String, Array, Object };

private:
    // The kind decides which fields mean something. For a string, first indexes m_stringStarts;
    // for an array, m_elements; for an object, m_members. Other kinds leave count at 0.
    struct Value {
        Kind kind = Kind::Null;
        bool boolean = false;
        uint32_t first = 0;  // a string's index; an array's first element or an object's first member
        uint32_t count = 0;
        // Holds whichever number the kind names; get must read the same member that the Builder
        // wrote.
        union {
            int64_t integer = 0;
            uint64_t unsignedInteger;
            double floating;
        };
    };
    // Doubles as the Builder's waiting entry for array elements, where the key has no meaning.
    struct MemberEntry {
        uint32_t key;  // a string's index
        uint32_t value;
    };

public:
    // One value of the document; cheap to copy.
    class Ref {
    public:
        // Just a pointer and an index, so the document must outlive its Refs and must not be moved
        // while they are in use.
        Ref(const JsonDoc* doc, uint32_t index) : m_doc(doc), m_index(index) {}

        bool is_object() const { return V().kind == Kind::Object; }
        bool is_array() const { return V().kind == Kind::Array; }
        bool is_string() const { return V().kind == Kind::String; }
        bool is_boolean() const { return V().kind == Kind::Bool; }
        bool is_number() const {
            const Kind k = V().kind;
            return k == Kind::Integer || k == Kind::Unsigned || k == Kind::Float;
        }

        // Elements of an array, members of an object.
        size_t size() const { return V().count; }
        // No check of kind or range: the caller makes sure this is an array and that i is below
        // size().
        Ref operator[](size_t i) const { return {m_doc, m_doc->m_elements[V().first + i]}; }
        // Lets a literal 0 pick the index form; without it, j[0] would be ambiguous between size_t
        // and a null const char*.
        Ref operator[](int i) const { return (*this)[static_cast<size_t>(i)]; }
        bool contains(std::string_view key) const { return Member(key) != nullptr; }
        // Needs the key to be there, as Member gives null for a missing one; call contains first,
        // as ReadNode does for "children".
        Ref operator[](const char* key) const { return {m_doc, Member(key)->value}; }

        // Does not check the kind; the Reader's typed helpers do that first. Asking for a number
        // from another kind would read a union member that was not set for it.
        template <class T>
        T get() const {
            const Value& v = V();
            if constexpr (std::is_same_v<T, std::string>) {
                return std::string(m_doc->String(v.first));
            } else if constexpr (std::is_same_v<T, bool>) {
                return v.boolean;
            } else {
                // As the parser's own values convert: each kind of number straight to the type asked for.
                if (v.kind == Kind::Integer) return static_cast<T>(v.integer);
                if (v.kind == Kind::Unsigned) return static_cast<T>(v.unsignedInteger);
                return static_cast<T>(v.floating);
            }
        }

        // Walks an object's members, which lie side by side in m_members in key order, not in the
        // order of the text.
        class Iterator {
        public:
            Iterator(const JsonDoc* doc, const MemberEntry* at) : m_doc(doc), m_at(at) {}
            std::string_view key() const { return m_doc->String(m_at->key); }
            Ref value() const { return {m_doc, m_at->value}; }
            Iterator& operator++() {
                ++m_at;
                return *this;
            }
            bool operator!=(const Iterator& o) const { return m_at != o.m_at; }

        private:
            const JsonDoc* m_doc;
            const MemberEntry* m_at;
        };
        // Meaningful for objects only, since an array's first counts in m_elements. An empty
        // object gives equal ends, so a loop does nothing.
        Iterator begin() const { return {m_doc, m_doc->m_members.data() + V().first}; }
        Iterator end() const { return {m_doc, m_doc->m_members.data() + V().first + V().count}; }

    private:
        const Value& V() const { return m_doc->m_values[m_index]; }
        const MemberEntry* Member(std::string_view key) const {
            const Value& v = V();
            // For a value that is not an object nothing is found, so contains simply answers
            // false.
            if (v.kind != Kind::Object) return nullptr;
            for (uint32_t i = v.first; i < v.first + v.count; ++i)
                if (m_doc->String(m_doc->m_members[i].key) == key) return &m_doc->m_members[i];
            return nullptr;
        }

        const JsonDoc* m_doc;
        uint32_t m_index;
    };

    // Throws the JSON parser's own exception on text that is not JSON.
    static JsonDoc Parse(const std::string& text) {
        JsonDoc doc;
        Builder builder(doc);
        // The returned bool can be ignored: the Builder's handlers return true, and parse_error
        // throws instead of returning false.
        nlohmann::json::sax_parse(text, &builder);
        return doc;
    }

    // The first event of a parse adds the outermost value, so it has index 0. Needs a parsed
    // document; a default one has no values.
    Ref Root() const { return {this, 0}; }

private:
    // The parser's events, turned into values. A container's entries wait on one shared stack until
    // it closes (those of the containers inside it have gone by then), then move to their array.
    class Builder {
    public:
        // For {"a":[1,2]} the object becomes value 0, the array 1 and the numbers 2 and 3. The
        // array's closing moves 2 and 3 from the pending stack to m_elements, leaving the entry a
        // -> 1, which the object's closing moves to m_members.
        explicit Builder(JsonDoc& doc) : m_doc(doc) {}

        bool null() { return Add(Value{}); }
        bool boolean(bool b) {
            Value v;
            v.kind = Kind::Bool;
            v.boolean = b;
            return Add(v);
        }
        // The parser reports negative whole numbers here and the others through number_unsigned,
        // so -5 becomes Integer and 5 Unsigned.
        bool number_integer(nlohmann::json::number_integer_t n) {
            Value v;
            v.kind = Kind::Integer;
            v.integer = n;
            return Add(v);
        }
        bool number_unsigned(nlohmann::json::number_unsigned_t n) {
            Value v;
            v.kind = Kind::Unsigned;
            v.unsignedInteger = n;
            return Add(v);
        }
        bool number_float(nlohmann::json::number_float_t n, const std::string&) {
            Value v;
            v.kind = Kind::Float;
            v.floating = n;
            return Add(v);
        }
        bool string(std::string& s) {
            Value v;
            v.kind = Kind::String;
            v.first = Intern(s);
            return Add(v);
        }
        bool binary(nlohmann::json::binary_t&) { return Add(Value{}); }  // never in JSON text
        bool start_object(size_t) { return StartContainer(Kind::Object); }
        bool key(std::string& k) {
            // Used by the next Add. A container's own entry takes it at its start, before keys
            // inside the container overwrite it.
            m_pendingKey = Intern(k);
            return true;
        }
        bool end_object() {
            const OpenContainer& open = m_open.back();
            auto first = m_pending.begin() + static_cast<std::ptrdiff_t>(open.pendingStart);
            // In key order, as a map holds them; a short list, sorted in place and stably.
            const JsonDoc& doc = m_doc;
            auto less = [&doc](const MemberEntry& a, const MemberEntry& b) {
                return doc.String(a.key) < doc.String(b.key);
            };
            // Insertion sort that swaps only on strictly less, so repeated keys keep the order of
            // the text, which the removal below depends on.
            for (auto it = first; it != m_pending.end(); ++it)
                for (auto at = it; at != first && less(*at, *(at - 1)); --at) std::iter_swap(at, at - 1);
            Value& v = m_doc.m_values[open.value];
            // Containers inside this one have already written their members, so the ones added now
            // form one unbroken run.
            v.first = static_cast<uint32_t>(m_doc.m_members.size());
            for (auto it = first; it != m_pending.end(); ++it) {
                auto next = it + 1;
                // With {"x":1,"x":2} the first entry sees the same key after it and is skipped,
                // the second is kept, and count is 1.
                if (next != m_pending.end() && doc.String(next->key) == doc.String(it->key))
                    continue;  // later wins
                m_doc.m_members.push_back(*it);
            }
            v.count = static_cast<uint32_t>(m_doc.m_members.size()) - v.first;
            return Close(open.pendingStart);
        }
        bool start_array(size_t) { return StartContainer(Kind::Array); }
        bool end_array() {
            const OpenContainer& open = m_open.back();
            Value& v = m_doc.m_values[open.value];
            // Elements keep the order of the text; only the value index is copied, the entry's key
            // being left over from elsewhere.
            v.first = static_cast<uint32_t>(m_doc.m_elements.size());
            for (size_t i = open.pendingStart; i < m_pending.size(); ++i)
                m_doc.m_elements.push_back(m_pending[i].value);
            v.count = static_cast<uint32_t>(m_pending.size() - open.pendingStart);
            return Close(open.pendingStart);
        }
        // A template so that e has the parser's concrete exception type; thrown through a base
        // reference, it would be cut down to the base.
        template <class Exception>
        bool parse_error(size_t, const std::string&, const Exception& e) {
            throw e;
        }

    private:
        // Holds an index rather than a pointer, because m_values reallocates as the values inside
        // the container are added.
        struct OpenContainer {
            uint32_t value;
            size_t pendingStart;
        };

        // Equal strings are stored again and get different indices, so keys must be compared by
        // text and never by index.
        uint32_t Intern(const std::string& s) {
            m_doc.m_stringStarts.push_back(static_cast<uint32_t>(m_doc.m_text.size()));
            m_doc.m_text += s;
            return static_cast<uint32_t>(m_doc.m_stringStarts.size() - 1);
        }
        bool Add(const Value& v) {
            const auto index = static_cast<uint32_t>(m_doc.m_values.size());
            m_doc.m_values.push_back(v);
            // The root is added while no container is open, so it never waits on the stack.
            if (!m_open.empty()) m_pending.push_back({m_pendingKey, index});
            return true;
        }
        bool StartContainer(Kind kind) {
            Value v;
            v.kind = kind;
            Add(v);
            // Taken after Add, so the container's own entry lies below pendingStart and belongs to
            // its parent. Closing the container then leaves that entry in place.
            m_open.push_back({static_cast<uint32_t>(m_doc.m_values.size() - 1), m_pending.size()});
            return true;
        }
        bool Close(size_t pendingStart) {
            // Drops just this container's entries. pendingStart comes by value because pop_back
            // ends the life of the record it was read from.
            m_pending.resize(pendingStart);
            m_open.pop_back();
            return true;
        }

        JsonDoc& m_doc;
        std::vector<OpenContainer> m_open;
        std::vector<MemberEntry> m_pending;
        uint32_t m_pendingKey = 0;
    };

    std::vector<Value> m_values;  // the root first
    // Value indices, with each array's elements in one run.
    std::vector<uint32_t> m_elements;
    std::vector<MemberEntry> m_members;
    // Every string of the document one after the other; string i runs from m_stringStarts[i] to the
    // next start (or the end).
    std::string m_text;
    std::vector<uint32_t> m_stringStarts;

    // The view points into m_text, so it lasts only until the text grows or the document moves or
    // goes. For "ab", "" and "c" the starts are 0, 2 and 2: string 1 is empty and string 2 runs
    // from 2 to the end.
    std::string_view String(uint32_t i) const {
        const size_t from = m_stringStarts[i];
        const size_t to = i + 1 < m_stringStarts.size() ? m_stringStarts[i + 1] : m_text.size();
        return std::string_view(m_text).substr(from, to - from);
    }
};

using Json = JsonDoc::Ref;

// Turns the checked JSON into a Node tree by recursion. The first misfit throws FormError, and the
// unique_ptrs on the way out free the part already built.
class Reader {
public:
    // Far beyond any form; keeps a hostile file from exhausting the stack.
    static constexpr int kMaxDepth = 64;

    explicit Reader(const std::string& form) : m_form(form) {}

    // A place in the layout ("children[2].text.color", "" for the root), put into words only for an
    // error.
    class Place {
    public:
        Place() = default;
        // Keeps a pointer to the parent and a view of the member name, so both must outlive this.
        // They do here: parents sit in the calling stack frames and names in the document.
        Place(const Place& parent, std::string_view member) : m_parent(&parent), m_member(member) {}
        Place(const Place& parent, size_t index) : m_parent(&parent), m_index(index), m_isIndex(true) {}
        // Builds the parent's text first and adds its own part: the root gives "", then come
        // "children", "children[2]" and "children[2].text". A dot is put in only when there is
        // text before it.
        std::string Text() const {
            if (!m_parent) return "";
            std::string head = m_parent->Text();
            if (m_isIndex) return head + "[" + std::to_string(m_index) + "]";
            return head.empty() ? std::string(m_member) : head + "." + std::string(m_member);
        }

    private:
        const Place* m_parent = nullptr;
        std::string_view m_member;
        size_t m_index = 0;
        bool m_isIndex = false;
    };

    // An empty place is left out, so an error about the root has no stray space.
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw FormError("layout '" + m_form + "': " + (where.empty() ? "" : where + " ") + what);
    }
    [[noreturn]] void Fail(const Place& where, const std::string& what) const { Fail(where.Text(), what); }

    float Number(Json j, const Place& where) const {
        if (!j.is_number()) Fail(where, "must be a number");
        return j.get<float>();
    }
    bool Bool(Json j, const Place& where) const {
        if (!j.is_boolean()) Fail(where, "must be true or false");
        return j.get<bool>();
    }
    std::string String(Json j, const Place& where) const {
        if (!j.is_string()) Fail(where, "must be a string");
        return j.get<std::string>();
    }
    Vec2 Pair(Json j, const Place& where, const char* shape) const {
        // The size is tested before the elements are touched, so j[0] and j[1] are in range. Three
        // numbers are refused just as one is.
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
            Fail(where, std::string("must be ") + shape);
        return {j[0].get<float>(), j[1].get<float>()};
    }
    Color Colour(Json j, const Place& where) const {
        // A value that is not a string and a string that is no colour both fall through to the
        // same error.
        if (j.is_string())
            if (auto c = Color::Parse(j.get<std::string>())) return *c;
        Fail(where, "must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    }

    // Calls back for the members in key order, not text order, so what a callback does must not
    // depend on the order in the file. Any name outside the known list fails, which catches
    // misspellings. Names starting with an underscore pass, and the callbacks ignore them because
    // none of their branches match.
    template <class F>
    void Members(Json obj, const Place& path, std::initializer_list<const char*> known, F&& each) {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            const std::string_view key = it.key();
            // The empty test protects key[0]; an empty name then matches nothing in the list and
            // fails.
            bool ok = !key.empty() && key[0] == '_';  // "_comment" and the like
            for (const char* k : known) ok = ok || key == k;
            const Place where(path, key);
            if (!ok) Fail(where, "is not a layout member");
            each(key, it.value(), where);
        }
    }

    std::unique_ptr<Node> ReadNode(Json j, const Place& path, bool isRoot, int depth = 0) {
        if (!j.is_object()) {
            const std::string where = path.Text();
            Fail(where.empty() ? "the root" : where, "must be an object");
        }
        // The root has depth 0, so a node at depth 64 is still read and one at 65 fails.
        if (depth > kMaxDepth) Fail(path, "nests deeper than " + std::to_string(kMaxDepth) + " levels");
        auto node = std::make_unique<Node>();
        if (isRoot) {
            // Defaults set before the members are read, so a root with its own "name" or "size"
            // overrides them.
            node->SetName(m_form);
            node->SetSize({kDesignWidth, kDesignHeight});
        } else if (!j.contains("name")) {
            Fail(Place(path, "name"), "is missing");
        }
        // "children" is listed only so that it is not refused; it has no branch here and is read
        // afterwards.
        Members(j, path,
                {"name", "pos", "size", "scale", "rotation", "active", "blocker", "image", "text", "button",
                 "children"},
                [&](std::string_view key, Json v, const Place& where) {
                    if (key == "name") {
                        node->SetName(String(v, where));
                    } else if (key == "pos") {
                        node->SetLocalPosition(Pair(v, where, "[x, y]"));
                    } else if (key == "size") {
                        node->SetSize(Pair(v, where, "[w, h]"));
                    } else if (key == "scale") {
                        node->SetScale(Number(v, where));
                    } else if (key == "rotation") {
                        node->SetRotation(Number(v, where));
                    } else if (key == "active") {
                        node->SetActive(Bool(v, where));
                    } else if (key == "blocker") {
                        node->SetBlocksInput(Bool(v, where));
                    } else if (key == "image") {
                        ReadImage(*node, v, where);
                    } else if (key == "text") {
                        ReadText(*node, v, where);
                    } else if (key == "button") {
                        ReadButton(*node, v, where);
                    }
                });
        // Read once the node's own members are set. Children are added in array order, and each
        // recursion gets a Place on the stack that is turned into text only on failure.
        if (j.contains("children")) {
            Json kids = j["children"];
            const Place where(path, "children");
            if (!kids.is_array()) Fail(where, "must be an array");
            for (size_t i = 0; i < kids.size(); ++i)
                node->AddChild(ReadNode(kids[i], Place(where, i), false, depth + 1));
        }
        return node;
    }

    void ReadImage(Node& node, Json j, const Place& path) {
        if (!j.is_object()) Fail(path, "must be an object");
        // Added before any member is read, so an empty object still gives the node an image with
        // the widget's defaults.
        ImageWidget& img = node.AddImage();
        Members(j, path, {"color", "radius", "sprite"},
                [&](std::string_view key, Json v, const Place& where) {
                    if (key == "color") img.color = Colour(v, where);
                    if (key == "radius") img.cornerRadius = Number(v, where);
                    if (key == "sprite") img.sprite = String(v, where);
                });
    }

    void ReadText(Node& node, Json j, const Place& path) {
        if (!j.is_object()) Fail(path, "must be an object");
        TextWidget& t = node.AddText();
        // "value" and "key" go to separate fields and may both be given; no choice between them is
        // made here.
        Members(j, path, {"value", "key", "size", "color", "align", "bold"},
                [&](std::string_view key, Json v, const Place& where) {
                    if (key == "value") t.text = String(v, where);
                    if (key == "key") t.key = String(v, where);
                    if (key == "size") t.fontSize = Number(v, where);
                    if (key == "color") t.color = Colour(v, where);
                    if (key == "bold") t.bold = Bool(v, where);
                    if (key == "align") {
                        // Compared exactly, so "Left" is refused. Without "align" the widget keeps
                        // its default.
                        std::string a = String(v, where);
                        if (a == "left")
                            t.align = TextAlign::Left;
                        else if (a == "center")
                            t.align = TextAlign::Center;
                        else if (a == "right")
                            t.align = TextAlign::Right;
                        else
                            Fail(where, "must be \"left\", \"center\" or \"right\"");
                    }
                });
    }

    void ReadButton(Node& node, Json j, const Place& path) {
        if (!j.is_object()) Fail(path, "must be an object");
        ButtonWidget& b = node.AddButton();
        Members(j, path, {"handler", "interactable"}, [&](std::string_view key, Json v, const Place& where) {
            // Stored as plain text; whether a handler of that name exists is not checked here.
            if (key == "handler") b.handler = String(v, where);
            if (key == "interactable") b.interactable = Bool(v, where);
        });
    }

private:
    // Used in the error texts and as the root node's default name.
    std::string m_form;
};

}  // namespace

std::unique_ptr<Node> LayoutLoader::Parse(const std::string& formName, const std::string& jsonText) {
    // Declared outside the try because the Refs used by ReadNode point at this object. The nodes
    // receive copies of the strings, so it may go once the tree is built.
    JsonDoc doc;
    try {
        doc = JsonDoc::Parse(jsonText);
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors, and numbers or escapes the parser cannot hold ("1e999").
        throw FormError("layout '" + formName + "': malformed JSON (" + e.what() + ")");
    }
    // Outside the try, as the Reader throws FormError itself. The empty Place stands for the root.
    return Reader(formName).ReadNode(doc.Root(), {}, true);
}

std::unique_ptr<Node> LayoutLoader::Load(const std::string& formName) {
    // The name becomes part of a path, so one with a slash or ".." is refused before it can lead
    // to another folder; an empty one would give just ".json".
    if (formName.empty() || formName.find('/') != std::string::npos ||
        formName.find("..") != std::string::npos)
        throw FormError("layout '" + formName + "': not a form name");
    std::string asset = "Assets/Pellago/UI/" + formName + ".json";
    auto text = Assets::ReadText(asset);
    // A missing asset is a FormError like a malformed layout, so the caller has one kind of
    // failure to handle and never gets null.
    if (!text) throw FormError("layout '" + formName + "': asset '" + asset + "' not found");
    return Parse(formName, *text);
}

}  // namespace numerge::platform
