/*
 * Hands Qorm::AppZuredi to the admin-server login base, whose validate() makes the whole check.
 */
#include "app/zuredi/ZurediLoginDialog.h"

ZurediLoginDialog::ZurediLoginDialog(QWidget *parent, Qt::WindowFlags flags)
    : AdminServerLoginDialog(parent, flags, Qorm::AppZuredi)
{
}

ZurediLoginDialog::~ZurediLoginDialog() = default;

Qorm::LoginResult ZurediLoginDialog::validate()
{
    return AdminServerLoginDialog::validate();
}
