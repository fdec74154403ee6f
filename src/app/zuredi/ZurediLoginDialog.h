#pragma once

#include "ui/login/AdminServerLoginDialog.h"

// The admin-server login of this program: the admin login reports it as Zuredi.
class ZurediLoginDialog : public AdminServerLoginDialog
{
    Q_OBJECT
public:
    explicit ZurediLoginDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ZurediLoginDialog() override;

    Qorm::LoginResult validate() override;
};
