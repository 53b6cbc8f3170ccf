#pragma once

// A shown window of a given size in English, with the modal layers opening at once.

#include "support/eventually.h"
#include "support/language_scope.h"

#include "core/utils/responsive.h"
#include "core/widgets/modal_layer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

class ReportKitTest : public ::testing::Test {
protected:
    LanguageScope english{AppLanguage::English};
    QWidget window;
    QVBoxLayout *column = nullptr;

    void SetUp() override
    {
        ModalLayer::slideDurationMs() = 0;
        column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        showAt(1280, 720);
    }
    void showAt(int width, int height)
    {
        window.resize(width, height);
        ScreenUtil::measure(QSizeF(width, height));
        SizeConfig::init(QSizeF(width, height));
        window.show();
        QCoreApplication::processEvents();
    }
    template <typename T>
    T *place(T *w)
    {
        column->addWidget(w);
        QCoreApplication::processEvents();
        return w;
    }
    template <typename T = QWidget>
    T *find(const QString &name) const
    {
        return window.findChild<T *>(name);
    }
    static void turns(int n = 3)
    {
        for (int i = 0; i < n; ++i)
            QCoreApplication::processEvents();
    }
};
