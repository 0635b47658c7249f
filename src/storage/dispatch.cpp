#include "dispatch.h"

#include "configstore.h"
#include "datastore.h"
#include "initialvaluesstore.h"
#include "settingsfiles.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace storage {
namespace {

struct Registry
{
    QHash<QString, StoreOperation> loads;
    QHash<QString, StoreOperation> saves;
};

// Runs the members in order and stops at the first that fails.
StoreOperation composite(std::initializer_list<std::function<bool()>> members)
{
    std::vector<std::function<bool()>> list(members);
    return [list] {
        for (const auto &member : list)
            if (!member())
                return StoreResult::Failure;
        return StoreResult::Success;
    };
}

Registry buildRegistry()
{
    Registry r;
    const auto loadDt1 = [] { return loadGeneralSettings(generalSettingsPath(), &state().general); };
    const auto saveDt1 = [] { return saveGeneralSettings(generalSettingsPath(), state().general); };
    const auto loadDt2 = [] { return loadInstallationSettings(installationSettingsPath(), &state().installation); };
    const auto saveDt2 = [] { return saveInstallationSettings(installationSettingsPath(), state().installation); };

    r.loads.insert(u"dt1"_s, storeOperation(loadDt1));
    r.saves.insert(u"dt1"_s, storeOperation(saveDt1));
    r.loads.insert(u"dt2"_s, storeOperation(loadDt2));
    r.saves.insert(u"dt2"_s, storeOperation(saveDt2));
    r.loads.insert(u"cla"_s, storeOperation(loadClasses));
    r.saves.insert(u"cla"_s, storeOperation(saveClasses));
    r.loads.insert(u"grp"_s, storeOperation(loadGroups));
    r.saves.insert(u"grp"_s, storeOperation(saveGroups));
    r.saves.insert(u"hed"_s, storeOperation(saveItemDefinitions));
    r.loads.insert(u"prs"_s, storeOperation(loadPrintSettings));
    r.saves.insert(u"prs"_s, storeOperation(savePrintSettings));
    r.loads.insert(u"db1"_s, composite({loadClasses, loadGroups, loadItemDefinitions, loadPrintSettings}));
    r.saves.insert(u"db1"_s, composite({saveClasses, saveGroups, saveItemDefinitions, savePrintSettings}));
    r.saves.insert(u"ini"_s, storeOperation([] {
                       const StorageState &s = state();
                       return saveInitialValues(generalSettingsPath(), s.general, s.config.classes, s.config.groups);
                   }));
    return r;
}

Registry &registry()
{
    static Registry r = buildRegistry();
    return r;
}

bool run(const StoreOperation &operation, const QString &verb, const RetryQuestion &retry)
{
    return operation && platform::withRetry(verb, retry, operation);
}

} // namespace

platform::Attempt attemptOf(StoreResult result)
{
    switch (result) {
    case StoreResult::Success:
        return platform::Attempt::Done;
    case StoreResult::Final:
        return platform::Attempt::Final;
    case StoreResult::Failure:
        break;
    }
    return platform::Attempt::Failed;
}

StoreOperation storeOperation(std::function<bool()> operation)
{
    return [operation = std::move(operation)] { return operation() ? StoreResult::Success : StoreResult::Failure; };
}

bool load(const QString &code, const RetryQuestion &retry)
{
    return run(registry().loads.value(code), u"読込"_s, retry);
}

bool save(const QString &code, const RetryQuestion &retry)
{
    return run(registry().saves.value(code), u"保存"_s, retry);
}

} // namespace storage
