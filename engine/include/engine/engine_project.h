#pragma once

#include <QString>

#include <array>
#include <string>
#include <vector>

namespace engine {

// The five engine settings: four numbers and a truth value, all zero or false unless set.
struct EngineOptions {
    std::array<qint64, 4> numbers{0, 0, 0, 0};
    bool flag = false;
};

// What the host tells the engine about the application: where its data folder is, which library
// holds the application, the entry-point name and the arguments the entry receives.
struct EngineProject {
    QString assetsPath;      // <data>/<assets folder name>
    QString icuDataPath;     // <data>/icudtl.dat
    QString aotLibraryPath;  // <data>/<application library file>
    QString dartEntrypoint;  // empty: the application's default entry function
    std::vector<std::string> dartEntrypointArguments; // UTF-8, without the program name
    EngineOptions options;

    // The project for the data folder "data" inside the program's folder.
    static EngineProject fromProgramDir(const QString &programDir);

    static QString applicationLibraryFileName();
    static constexpr const char *kDataFolder = "data";
    static constexpr const char *kAssetsFolder = "kavelo_assets";
};

} // namespace engine
