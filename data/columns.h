#pragma once
// Each table's columns in the order of the schema, joined by ", ", for composing
// "Select " + columns + " from " + table statements.
#include <QString>

extern const QString ParamEspColumns;
extern const QString UsuariosColumns;
extern const QString DadosGerColumns;
extern const QString PedidosColumns;
extern const QString PediformColumns;
extern const QString CompedidColumns;
extern const QString EntregarColumns;
extern const QString ItensColumns;
extern const QString PagPedidColumns;
extern const QString ComponenColumns;
