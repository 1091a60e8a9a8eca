#pragma once
// The registration of a data-manager class with the pool: its folder choice (AutoSyn).
namespace numerge::persistence {

class ModelRegister {
public:
    explicit ModelRegister(bool AutoSyn) : autoSyn(AutoSyn) {}
    bool AutoSyn() const { return autoSyn; }

private:
    bool autoSyn;
};

}  // namespace numerge::persistence
