#include "dispatch.h"

#include "configstore.h"
#include "datastore.h"
#include "initialvaluesstore.h"
#include "settingsfiles.h"

#include <array>

using namespace Qt::StringLiterals;

namespace storage {
namespace {

// The store codes with what their load and save do; a code without one has no such operation. The table
// holds functions only: the data folder they work on is the caller's.
using LoadStep = Result (*)(DataFolder &);
using SaveStep = Result (*)(const DataFolder &);

struct StoreCode
{
    QStringView code;
    std::array<LoadStep, 4> loads; // run in order, stopping at the first that fails; the rest are null
    std::array<SaveStep, 4> saves;
};

Result loadDt1(DataFolder &f)
{
    return loadGeneralSettings(f.generalSettingsPath(), &f.general);
}

Result saveDt1(const DataFolder &f)
{
    return saveGeneralSettings(f.generalSettingsPath(), f.general, f.privateFiles);
}

Result loadDt2(DataFolder &f)
{
    return loadInstallationSettings(f.installationSettingsPath(), &f.installation);
}

Result saveDt2(const DataFolder &f)
{
    return saveInstallationSettings(f.installationSettingsPath(), f.installation, f.privateFiles);
}

Result saveIni(const DataFolder &f)
{
    return saveInitialValues(f.database(0), f.generalSettingsPath(), f.general, f.config.classes, f.config.groups);
}

const StoreCode kStoreCodes[] = {
    {u"dt1", {loadDt1}, {saveDt1}},
    {u"dt2", {loadDt2}, {saveDt2}},
    {u"cla", {loadClasses}, {saveClasses}},
    {u"grp", {loadGroups}, {saveGroups}},
    {u"hed", {}, {saveItemDefinitions}},
    {u"prs", {loadPrintSettings}, {savePrintSettings}},
    {u"db1",
     {loadClasses, loadGroups, loadItemDefinitions, loadPrintSettings},
     {saveClasses, saveGroups, saveItemDefinitions, savePrintSettings}},
    {u"ini", {}, {saveIni}},
};

const StoreCode *storeCode(const QString &code)
{
    for (const StoreCode &c : kStoreCodes)
        if (c.code == code)
            return &c;
    return nullptr;
}

bool run(const StoreOperation &operation, const QString &verb, const RetryQuestion &retry)
{
    return operation && platform::withRetry(verb, retry, operation);
}

// Runs the steps in order and stops at the first that fails, with its result; no steps is no operation.
template<typename Step, typename Folder>
StoreOperation composite(const std::array<Step, 4> &steps, Folder &folder)
{
    if (!steps[0])
        return {};
    return [&steps, &folder] {
        for (const Step step : steps)
            if (step)
                if (Result result = step(folder); !result)
                    return result;
        return Result::done();
    };
}

} // namespace

bool load(DataFolder &folder, const QString &code, const RetryQuestion &retry)
{
    const StoreCode *c = storeCode(code);
    return run(c ? composite(c->loads, folder) : StoreOperation(), u"読込"_s, retry);
}

bool save(const DataFolder &folder, const QString &code, const RetryQuestion &retry)
{
    const StoreCode *c = storeCode(code);
    return run(c ? composite(c->saves, folder) : StoreOperation(), u"保存"_s, retry);
}

} // namespace storage
