#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

// Gives a test its own home, documents and application-support folders: HOME and the XDG folders
// point into a temporary directory for the life of the object, and are restored afterwards.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    QString path() const { return dir_.path(); }
    QString documents() const;
    QString appData() const;

private:
    QTemporaryDir dir_;
    std::map<QByteArray, std::optional<QByteArray>> saved_;
};

// A fixture for tests that need a TempHome.
class TempHomeTest : public ::testing::Test {
protected:
    TempHome home;
};
