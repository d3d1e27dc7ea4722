// The registrations of these files run only when the files are linked.
extern const int g_frameLink_baseFrame;
extern const int g_frameLink_athFrame;
extern const int g_frameLink_athFrame00xx;
extern const int g_frameLink_htaBaseFrame;
extern const int g_frameLink_htaFrame;
extern const int g_frameLink_htaframe0001;
extern const int g_frameLink_htaframe0002;
extern const int g_frameLink_htaframe00xx;
// Host setting commands.
extern const int g_frameLink_htaframe0010;
extern const int g_frameLink_htaframe0012;
extern const int g_frameLink_htaframe001f;
extern const int g_frameLink_htaframe0034;
extern const int g_frameLink_htaframe0041;
extern const int g_frameLink_htaframe0051;
extern const int g_frameLink_htaframe0054;
// Input-source, output-port and output-group commands.
extern const int g_frameLink_htaframe04xx;
extern const int g_frameLink_htaframe0bxx;
extern const int g_frameLink_htaframe10xx;
[[gnu::used]] static const int* const g_frameLinks[] = {
    &g_frameLink_baseFrame,    &g_frameLink_athFrame,     &g_frameLink_athFrame00xx, &g_frameLink_htaBaseFrame,
    &g_frameLink_htaFrame,     &g_frameLink_htaframe0001, &g_frameLink_htaframe0002, &g_frameLink_htaframe00xx,
    &g_frameLink_htaframe0010, &g_frameLink_htaframe0012, &g_frameLink_htaframe001f, &g_frameLink_htaframe0034,
    &g_frameLink_htaframe0041, &g_frameLink_htaframe0051, &g_frameLink_htaframe0054, &g_frameLink_htaframe04xx,
    &g_frameLink_htaframe0bxx, &g_frameLink_htaframe10xx};

// Referenced by the manager registry so this table is always linked in.
extern const int g_frameLinks_service;
const int g_frameLinks_service = 1;
