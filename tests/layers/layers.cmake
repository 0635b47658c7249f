# The layer order of the program, in one table: each library of src/ and what it may use directly, that is
# include headers of and link. What those may use in turn it may use too, so a row names only the layers
# right below. Names are CMake target names; outside libraries are named as they are linked (Qt6::Core,
# PkgConfig::SQLCIPHER). A library of src/ without a row fails the check, so a new library (or a folder's
# library that moves) only needs its row here.
set(KURAMASU_LAYERS
    "platform_core  : Qt6::Core"
    "storage        : platform_core PkgConfig::SQLCIPHER OpenSSL::Crypto"
    "search         : storage"
    "exchange       : storage"
    "jetreader_mdb  : exchange PkgConfig::LIBMDB"
    "print          : storage Qt6::Gui"
    "usecases       : search exchange print"
    "platform       : platform_core Qt6::Widgets Qt6::DBus"
    "print_printer  : print Qt6::PrintSupport"
    "grid           : storage platform"
    "screens        : grid"
    "shell          : screens search"
    "feature_masters  : shell"
    "feature_files    : shell"
    "feature_search   : feature_masters search"
    "feature_settings : shell"
    "feature_printing : shell print_printer usecases"
    "feature_exchange : shell exchange usecases"
    "app            : feature_files feature_search feature_settings feature_printing feature_exchange"
    "kuramasu       : app"
    "kuramasu-zipdb : exchange"
    "kuramasu-cli   : usecases"
    "kuramasu-jetread : jetreader_mdb"
)

# The core libraries show no window: whatever the table lets them use, none of the widget libraries may be
# among it (QtPrintSupport brings the widgets with it).
set(KURAMASU_CORE_LIBRARIES platform_core storage search exchange print usecases)
set(KURAMASU_WIDGET_LIBRARIES Qt6::Widgets Qt6::PrintSupport)
