// String lists.
#pragma once

#include <string>
#include <vector>

#include "Component.h"

namespace dduv {

class TStrings : public TPersistent {
public:
    virtual int Count() const = 0;
    virtual const std::string& Get(int Index) const = 0;   // EReadError-free: index must be valid
    virtual void Put(int Index, const std::string& S) = 0;
    virtual void Insert(int Index, const std::string& S) = 0;
    virtual void Delete(int Index) = 0;
    virtual void Clear() = 0;
    int Add(const std::string& S);
    int IndexOf(const std::string& S) const;
    // Lines joined with "\r\n" after each line; setting splits on CR LF, LF or CR.
    std::string Text() const;
    void SetText(const std::string& S);
    void Assign(const TPersistent& Source) override;
};

class TStringList : public TStrings {
public:
    int Count() const override { return static_cast<int>(FItems.size()); }
    const std::string& Get(int Index) const override { return FItems.at(static_cast<size_t>(Index)); }
    void Put(int Index, const std::string& S) override { FItems.at(static_cast<size_t>(Index)) = S; }
    void Insert(int Index, const std::string& S) override;
    void Delete(int Index) override;
    void Clear() override { FItems.clear(); }

private:
    std::vector<std::string> FItems;
};

}  // namespace dduv
