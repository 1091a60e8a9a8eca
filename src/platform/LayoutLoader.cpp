// Form layouts: a JSON tree of named nodes. Every member is type-checked so a broken layout names
// the form and the exact place that is wrong.
#include <nlohmann/json.hpp>

#include "platform/Assets.h"
#include "platform/UIForm.h"

namespace numerge::platform {

namespace {

using Json = nlohmann::json;

class Reader {
public:
    // Far beyond any form; keeps a hostile file from exhausting the stack.
    static constexpr int kMaxDepth = 64;

    explicit Reader(const std::string& form) : m_form(form) {}

    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw FormError("layout '" + m_form + "': " + (where.empty() ? "" : where + " ") + what);
    }

    static std::string At(const std::string& path, const std::string& member) {
        return path.empty() ? member : path + "." + member;
    }

    float Number(const Json& j, const std::string& where) const {
        if (!j.is_number()) Fail(where, "must be a number");
        return j.get<float>();
    }
    bool Bool(const Json& j, const std::string& where) const {
        if (!j.is_boolean()) Fail(where, "must be true or false");
        return j.get<bool>();
    }
    std::string String(const Json& j, const std::string& where) const {
        if (!j.is_string()) Fail(where, "must be a string");
        return j.get<std::string>();
    }
    Vec2 Pair(const Json& j, const std::string& where, const char* shape) const {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
            Fail(where, std::string("must be ") + shape);
        return {j[0].get<float>(), j[1].get<float>()};
    }
    Color Colour(const Json& j, const std::string& where) const {
        if (j.is_string())
            if (auto c = Color::Parse(j.get<std::string>())) return *c;
        Fail(where, "must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    }

    template <class F>
    void Members(const Json& obj, const std::string& path, std::initializer_list<const char*> known,
                 F&& each) {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            const std::string& key = it.key();
            bool ok = !key.empty() && key[0] == '_';  // "_comment" and the like
            for (const char* k : known) ok = ok || key == k;
            if (!ok) Fail(At(path, key), "is not a layout member");
            each(key, it.value(), At(path, key));
        }
    }

    std::unique_ptr<Node> ReadNode(const Json& j, const std::string& path, bool isRoot, int depth = 0) {
        if (!j.is_object()) Fail(path.empty() ? "the root" : path, "must be an object");
        if (depth > kMaxDepth) Fail(path, "nests deeper than " + std::to_string(kMaxDepth) + " levels");
        auto node = std::make_unique<Node>();
        if (isRoot) {
            node->SetName(m_form);
            node->SetSize({kDesignWidth, kDesignHeight});
        } else if (!j.contains("name")) {
            Fail(At(path, "name"), "is missing");
        }
        Members(j, path,
                {"name", "pos", "size", "scale", "rotation", "active", "blocker", "image", "text", "button",
                 "children"},
                [&](const std::string& key, const Json& v, const std::string& where) {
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
        if (j.contains("children")) {
            const Json& kids = j["children"];
            std::string where = At(path, "children");
            if (!kids.is_array()) Fail(where, "must be an array");
            for (size_t i = 0; i < kids.size(); ++i)
                node->AddChild(ReadNode(kids[i], where + "[" + std::to_string(i) + "]", false, depth + 1));
        }
        return node;
    }

    void ReadImage(Node& node, const Json& j, const std::string& path) {
        if (!j.is_object()) Fail(path, "must be an object");
        ImageWidget& img = node.AddImage();
        Members(j, path, {"color", "radius", "sprite"},
                [&](const std::string& key, const Json& v, const std::string& where) {
                    if (key == "color") img.color = Colour(v, where);
                    if (key == "radius") img.cornerRadius = Number(v, where);
                    if (key == "sprite") img.sprite = String(v, where);
                });
    }

    void ReadText(Node& node, const Json& j, const std::string& path) {
        if (!j.is_object()) Fail(path, "must be an object");
        TextWidget& t = node.AddText();
        Members(j, path, {"value", "key", "size", "color", "align", "bold"},
                [&](const std::string& key, const Json& v, const std::string& where) {
                    if (key == "value") t.text = String(v, where);
                    if (key == "key") t.key = String(v, where);
                    if (key == "size") t.fontSize = Number(v, where);
                    if (key == "color") t.color = Colour(v, where);
                    if (key == "bold") t.bold = Bool(v, where);
                    if (key == "align") {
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

    void ReadButton(Node& node, const Json& j, const std::string& path) {
        if (!j.is_object()) Fail(path, "must be an object");
        ButtonWidget& b = node.AddButton();
        Members(j, path, {"handler", "interactable"},
                [&](const std::string& key, const Json& v, const std::string& where) {
                    if (key == "handler") b.handler = String(v, where);
                    if (key == "interactable") b.interactable = Bool(v, where);
                });
    }

private:
    std::string m_form;
};

}  // namespace

std::unique_ptr<Node> LayoutLoader::Parse(const std::string& formName, const std::string& jsonText) {
    Json doc;
    try {
        doc = Json::parse(jsonText);
    } catch (const Json::exception& e) {
        // Syntax errors, and numbers or escapes the parser cannot hold ("1e999").
        throw FormError("layout '" + formName + "': malformed JSON (" + e.what() + ")");
    }
    return Reader(formName).ReadNode(doc, "", true);
}

std::unique_ptr<Node> LayoutLoader::Load(const std::string& formName) {
    // A form name becomes part of a path, so empty names and ones with "/" or ".." are refused
    // before the path is built. "Settings" leads to Settings.json in the UI folder.
    if (formName.empty() || formName.find('/') != std::string::npos ||
        formName.find("..") != std::string::npos)
        throw FormError("layout '" + formName + "': not a form name");
    std::string asset = "Assets/Pellago/UI/" + formName + ".json";
    auto text = Assets::ReadText(asset);
    if (!text) throw FormError("layout '" + formName + "': asset '" + asset + "' not found");
    return Parse(formName, *text);
}

}  // namespace numerge::platform
