#pragma once

#include "core/styles/colors_manager.h"
#include "core/widgets/custom_crud_btn.h"

#include <QWidget>

#include <gtest/gtest.h>

// A form's Save acts, so it does not wear the pale grey of a control that does nothing (nor Cancel's).
inline void expectSaveLooksActive(QWidget *form)
{
    auto *save = form->findChild<CustomCrudBtn *>("form_save");
    auto *cancel = form->findChild<CustomCrudBtn *>("form_cancel");
    ASSERT_TRUE(save && cancel) << form->objectName().toStdString();
    EXPECT_NE(save->fillColor(), cancel->fillColor());
    EXPECT_NE(save->fillColor(), ColorsManager::grayScaleLight100());
}
