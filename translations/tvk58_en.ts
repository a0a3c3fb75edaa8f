<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>tvk58-cli</name>
    <message>
        <source>TVK58 模块命令行工具：读取、写入、备份、恢复、查找模块，修改通信参数并校验，批量生产。</source>
        <translation>TVK58 module from scripts: read, write, dump, restore, find, change line settings verified, production.</translation>
    </message>
    <message>
        <source>串口号，例如 COM3</source>
        <translation>port number, for example COM3</translation>
    </message>
    <message>
        <source>串口设备路径，例如 /dev/ttyUSB0</source>
        <translation>serial device path, for example /dev/ttyUSB0</translation>
    </message>
    <message>
        <source>波特率（默认 9600）</source>
        <translation>line speed in bit/s (default 9600)</translation>
    </message>
    <message>
        <source>校验：none、odd 或 even（默认 none）</source>
        <translation>parity: none, odd or even (default none)</translation>
    </message>
    <message>
        <source>停止位：1 或 2（默认 1）</source>
        <translation>stop bits: 1 or 2 (default 1)</translation>
    </message>
    <message>
        <source>站地址 0~255（默认 0，广播地址）</source>
        <translation>station address 0 to 255 (default 0, the broadcast address)</translation>
    </message>
    <message>
        <source>应答超时，毫秒（默认 500）</source>
        <translation>reply time-out in ms (default 500)</translation>
    </message>
    <message>
        <source>适配器回波：auto（由第一次读取判断）、on 或 off（默认 auto）</source>
        <translation>adapter echo: auto (found out by the first read), on or off (default auto)</translation>
    </message>
    <message>
        <source>在标准错误上逐帧显示收发及其判定（毫秒时间）</source>
        <translation>print every frame sent and received, with its verdict and a millisecond time, on standard error</translation>
    </message>
    <message>
        <source>结束时显示通讯统计</source>
        <translation>print the line&apos;s counters at the end</translation>
    </message>
    <message>
        <source>以一个 JSON 文档输出</source>
        <translation>print one JSON document</translation>
    </message>
    <message>
        <source>提示语言：zh 或 en</source>
        <translation>language of messages: zh or en</translation>
    </message>
    <message>
        <source>不显示进度，只显示错误和警告</source>
        <translation>no progress, only errors and warnings</translation>
    </message>
    <message>
        <source>读取全部字段</source>
        <translation>read every field</translation>
    </message>
    <message>
        <source>查找完每个串口，报告每个有应答的串口</source>
        <translation>search every port to its end and report every port that answers</translation>
    </message>
    <message>
        <source>只显示差异，不写入</source>
        <translation>show the difference, write nothing</translation>
    </message>
    <message>
        <source>每次尝试的延迟余量，毫秒（默认 100）</source>
        <translation>latency allowance per try in ms (default 100)</translation>
    </message>
    <message>
        <source>新站地址</source>
        <translation>new station address</translation>
    </message>
    <message>
        <source>新波特率</source>
        <translation>new line speed</translation>
    </message>
    <message>
        <source>新校验：none、odd 或 even</source>
        <translation>new parity: none, odd or even</translation>
    </message>
    <message>
        <source>新停止位：1 或 2</source>
        <translation>new stop bits: 1 or 2</translation>
    </message>
    <message>
        <source>配置文件（dump 生成的 JSON）</source>
        <translation>profile (JSON written by dump)</translation>
    </message>
    <message>
        <source>记录文件（CSV）</source>
        <translation>log file (CSV)</translation>
    </message>
    <message>
        <source>参考温度，用于校准</source>
        <translation>reference temperature to calibrate against</translation>
    </message>
    <message>
        <source>校准后平均温度与参考温度允许的偏差，°C（默认 0.1）</source>
        <translation>how far the calibrated average may be from the reference, in °C (default 0.1)</translation>
    </message>
    <message>
        <source>校准时每次读取温度的次数（默认 10）</source>
        <translation>temperature reads per average when calibrating (default 10)</translation>
    </message>
    <message>
        <source>完成后设置的站地址</source>
        <translation>station address to give each module at the end</translation>
    </message>
    <message>
        <source>已通过的模块也重新配置</source>
        <translation>configure modules that already passed again</translation>
    </message>
    <message>
        <source>演示：依次启动 K 个模拟模块（多个串口时每个串口 K 个）</source>
        <translation>demonstration: start K simulated modules one after another (K on each port)</translation>
    </message>
    <message>
        <source>演示：各串口的模拟模块使用相同的 ID（默认各串口不同）</source>
        <translation>demonstration: the simulated modules of every port have the same IDs (by default each port&apos;s are its own)</translation>
    </message>
    <message>
        <source>模块重启后等待其应答的时间，毫秒（默认 5000）</source>
        <translation>how long the module may take to answer after its restart, in ms (default 5000)</translation>
    </message>
    <message>
        <source>记录中的工位名称（默认主机名）</source>
        <translation>the bench&apos;s name in the log (default the host name)</translation>
    </message>
    <message>
        <source>记录中的操作员</source>
        <translation>the operator&apos;s name in the log</translation>
    </message>
    <message>
        <source>等待模块时的查询间隔，毫秒（默认 300）</source>
        <translation>poll period while waiting for a module, in ms (default 300)</translation>
    </message>
    <message>
        <source>采样间隔，秒（例如 0.5）</source>
        <translation>time between samples in seconds (for example 0.5)</translation>
    </message>
    <message>
        <source>采样 N 次后结束（默认直到 Ctrl+C）</source>
        <translation>end after N samples (default: until Ctrl+C)</translation>
    </message>
    <message>
        <source>每次采样追加一行到 CSV 文件</source>
        <translation>append one row per sample to a CSV file</translation>
    </message>
    <message>
        <source>用法：</source>
        <translation>Usage:</translation>
    </message>
    <message>
        <source>选项：</source>
        <translation>Options:</translation>
    </message>
    <message>
        <source>连接选项（每个命令都可用）：</source>
        <translation>Connection options (every command):</translation>
    </message>
    <message>
        <source>命令：</source>
        <translation>Commands:</translation>
    </message>
    <message>
        <source>字段：</source>
        <translation>Fields:</translation>
    </message>
    <message>
        <source>示例：</source>
        <translation>Examples:</translation>
    </message>
    <message>
        <source>每个命令的说明：tvk58-cli 命令 --help</source>
        <translation>A command&apos;s own help: tvk58-cli COMMAND --help</translation>
    </message>
    <message>
        <source>只读</source>
        <translation>read only</translation>
    </message>
    <message>
        <source>单位 %1</source>
        <translation>unit %1</translation>
    </message>
    <message>
        <source>显示帮助</source>
        <translation>show the help</translation>
    </message>
    <message>
        <source>显示版本</source>
        <translation>show the version</translation>
    </message>
    <message>
        <source>读取字段，每个字段一行 字段=值；传感器故障时退出码为 3。</source>
        <translation>Read fields, one FIELD=VALUE line each; a sensor fault exits 3.</translation>
    </message>
    <message>
        <source>写入设置，每项 字段=值；所有值在打开串口前检查，写入后回读，输出模块保存的值。</source>
        <translation>Write settings, each as FIELD=VALUE; every value is checked before the port opens, each is read back after its write, and what the module holds is printed.</translation>
    </message>
    <message>
        <source>把模块的全部设置保存为 JSON 配置文件。</source>
        <translation>Save every setting of the module as a JSON profile.</translation>
    </message>
    <message>
        <source>把配置文件写回模块：显示差异，只写入不同的值，再全部回读校验。</source>
        <translation>Put a profile on the module: print the differences, write only what differs, read every field back.</translation>
    </message>
    <message>
        <source>修改站地址和通信参数，重启模块，并按新参数校验它的 ID。</source>
        <translation>Change the station address and line settings, restart the module and check its ID at the new ones.</translation>
    </message>
    <message>
        <source>批量生产：逐个模块写入配置文件、可选校准和修改站地址，每个模块记录一行 CSV（PASS 或 FAIL），并存入结果库（SQLite 文件或多个工位共用的 PostgreSQL 库）；结果库中已 PASS 或正在另一工位生产的模块跳过。多次给出 --port 或 --device 时各串口同时生产，记录同一文件。</source>
        <translation>Production: module after module, give each the profile, optionally calibrate it and move its station, and log one CSV row (PASS or FAIL) each, also in the results store (an SQLite file, or a PostgreSQL database several benches share); a module with a PASS record there, or in progress on another bench, is skipped. --port or --device given several times serves every port at once, into the one log.</translation>
    </message>
    <message>
        <source>按间隔采样字段（默认 temperature、module-temperature、resistance），每次采样一行（--json：每行一个 JSON 对象）；无应答的采样也记一行，继续采样。</source>
        <translation>Sample fields at an interval (temperature, module-temperature and resistance unless named), one line per sample (--json: one JSON object per line); a sample without a reply is a line too, and the watch goes on.</translation>
    </message>
    <message>
        <source>列出结果库中的记录（由旧到新），可按模块 ID、日期、工位和结果筛选；输出为表格，--json 时为 records，--csv 时另存为 CSV 文件。</source>
        <translation>List the records of the results store, oldest first, chosen by module id, date, bench and result: a table, with --json as &quot;records&quot;, with --csv saved as a CSV file with every column.</translation>
    </message>
    <message>
        <source>列出串口表中的每个串口：设备、固定名称（/dev/serial/by-id）及能否打开（ok、busy、no-permission、missing、failed）。</source>
        <translation>List every port of the map: its device, its stable name (/dev/serial/by-id) and whether it opens (ok, busy, no-permission, missing, failed).</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>success</translation>
    </message>
    <message>
        <source>用法错误：未知命令、选项或字段，格式错误的值或配置文件，串口不支持的波特率，未知的 --lang，无法使用的文件</source>
        <translation>usage: an unknown command, option or field, a malformed value or profile, a speed the port cannot take, an unknown --lang, a file that cannot be used</translation>
    </message>
    <message>
        <source>无应答、超时或从未收到有效帧</source>
        <translation>no reply, a time-out, or never a valid frame</translation>
    </message>
    <message>
        <source>模块拒绝（Modbus 异常）、值被拒绝、校验失败或传感器故障</source>
        <translation>the module refused (a Modbus exception), a value was refused, a verification failed, or a sensor fault</translation>
    </message>
    <message>
        <source>串口无法打开（不在串口表中、被占用、无权限、设备不存在）或已断开</source>
        <translation>the port could not be opened (not in the map, busy, no permission, no device) or went away</translation>
    </message>
    <message>
        <source>被信号中断：128 + 信号编号（Ctrl+C 130、SIGHUP 129、SIGTERM 143）</source>
        <translation>interrupted by a signal: 128 + its number (Ctrl+C 130, SIGHUP 129, SIGTERM 143)</translation>
    </message>
    <message>
        <source>未知命令：%1</source>
        <translation>unknown command: %1</translation>
    </message>
    <message>
        <source>请给出命令，见 --help</source>
        <translation>give a command, see --help</translation>
    </message>
    <message>
        <source>串口号无效：%1</source>
        <translation>not a port number: %1</translation>
    </message>
    <message>
        <source>请用 --port 或 --device 指定串口</source>
        <translation>name the port with --port or --device</translation>
    </message>
    <message>
        <source>波特率应为正整数：%1</source>
        <translation>the line speed must be a positive whole number: %1</translation>
    </message>
    <message>
        <source>%1 %2：串口不支持该波特率，可用：%3</source>
        <translation>%1 %2: the serial port cannot take this speed; it takes %3</translation>
    </message>
    <message>
        <source>未知选项：%1，见 --help</source>
        <translation>unknown option: %1, see --help</translation>
    </message>
    <message>
        <source>%1 缺少值，见 --help</source>
        <translation>%1 needs a value, see --help</translation>
    </message>
    <message>
        <source>校验应为 none、odd 或 even：%1</source>
        <translation>parity must be none, odd or even: %1</translation>
    </message>
    <message>
        <source>停止位应为 1 或 2：%1</source>
        <translation>stop bits must be 1 or 2: %1</translation>
    </message>
    <message>
        <source>%1 应为数值：%2</source>
        <translation>%1 must be a number: %2</translation>
    </message>
    <message>
        <source>%1 应为 %2~%3 的整数：%4</source>
        <translation>%1 must be a whole number from %2 to %3: %4</translation>
    </message>
    <message>
        <source>--port 与 --device 只能给出一个</source>
        <translation>give --port or --device, not both</translation>
    </message>
    <message>
        <source>%1 给出了不同的值：%2</source>
        <translation>%1 is given with different values: %2</translation>
    </message>
    <message>
        <source>--lang 应为 zh 或 en：%1</source>
        <translation>--lang must be zh or en: %1</translation>
    </message>
    <message>
        <source>站地址应为0~255的整数</source>
        <translation>the station address must be a whole number from 0 to 255</translation>
    </message>
    <message>
        <source>--echo 应为 auto、on 或 off：%1</source>
        <translation>--echo must be auto, on or off: %1</translation>
    </message>
    <message>
        <source>未知字段：%1</source>
        <translation>unknown field: %1</translation>
    </message>
    <message>
        <source>字段不可写：%1</source>
        <translation>field cannot be written: %1</translation>
    </message>
    <message>
        <source>应为 字段=值：%1</source>
        <translation>expected FIELD=VALUE: %1</translation>
    </message>
    <message>
        <source>请给出字段或 --all</source>
        <translation>give fields or --all</translation>
    </message>
    <message>
        <source>请给出 --new-station、--new-baud、--new-parity 或 --new-stop</source>
        <translation>give --new-station, --new-baud, --new-parity or --new-stop</translation>
    </message>
    <message>
        <source>请给出一个文件</source>
        <translation>give one file</translation>
    </message>
    <message>
        <source>串口表已满</source>
        <translation>the port map is full</translation>
    </message>
    <message>
        <source>串口打开失败：%1</source>
        <translation>the port could not be opened: %1</translation>
    </message>
    <message>
        <source>串口表中没有 %1（串口表现有 %2）；可用环境变量 TVK58_PORTS（例如 TVK58_PORTS=%3=/dev/ttyUSB0，替换整个串口表）或 ~/.config/tvk58/tvk58.conf 的 [Ports] 段（%3=/dev/ttyUSB0）修改，或用 --device 直接给出设备</source>
        <translation>%1 is not in the port map (the map has %2); change the map with TVK58_PORTS (for example TVK58_PORTS=%3=/dev/ttyUSB0, which replaces the whole map) or the [Ports] section of ~/.config/tvk58/tvk58.conf (%3=/dev/ttyUSB0), or name the device with --device</translation>
    </message>
    <message>
        <source>无</source>
        <translation>no ports</translation>
    </message>
    <message>
        <source>无权打开串口：%1（把用户加入 dialout 组：sudo adduser $USER dialout，注销后重新登录生效）</source>
        <translation>no permission to open the port: %1 (add the user to the dialout group: sudo adduser $USER dialout, then log out and in again)</translation>
    </message>
    <message>
        <source>串口设备不存在：%1</source>
        <translation>the device does not exist: %1</translation>
    </message>
    <message>
        <source>%1：传感器故障（读数为错误标记）</source>
        <translation>%1: sensor fault (the reading is the error mark)</translation>
    </message>
    <message>
        <source>串口被占用（进程 %1）：%2</source>
        <translation>the port is busy (process %1): %2</translation>
    </message>
    <message>
        <source>串口被占用：%1</source>
        <translation>the port is busy: %1</translation>
    </message>
    <message>
        <source>PC端不支持该波特率：%1</source>
        <translation>this PC cannot open the port at %1 bit/s</translation>
    </message>
    <message>
        <source>多个模块应答站地址 0；请用 --station 指定其一，或用 find --stations 列出它们</source>
        <translation>several modules answer station 0; name one with --station, or list them with find --stations</translation>
    </message>
    <message>
        <source>%1：模块无应答</source>
        <translation>%1: no reply from the module</translation>
    </message>
    <message>
        <source>%1：无有效应答（%2）</source>
        <translation>%1: no valid reply (%2)</translation>
    </message>
    <message>
        <source>只收到适配器回波</source>
        <translation>only the adapter&apos;s echo came back</translation>
    </message>
    <message>
        <source>收到 %1 字节，校验错误</source>
        <translation>%1 bytes that failed the CRC</translation>
    </message>
    <message>
        <source>收到站地址 %1 的帧</source>
        <translation>a frame from station %1</translation>
    </message>
    <message>
        <source>收到长度不符的帧</source>
        <translation>a frame of the wrong length</translation>
    </message>
    <message>
        <source>收到其他功能码的帧</source>
        <translation>a frame of another function</translation>
    </message>
    <message>
        <source>，模块可能开启了自动发送</source>
        <translation>; the module may be sending on its own (auto-send)</translation>
    </message>
    <message>
        <source>（请依次检查：波特率和校验（tvk58-cli find 可查找）、站地址%1、A/B 接线、终端电阻、适配器回波 --echo）</source>
        <translation> (check in turn: the speed and parity (tvk58-cli find searches them), the station%1, the A/B wires, the termination, the adapter echo --echo)</translation>
    </message>
    <message>
        <source>（0 只能找到总线上唯一的模块，其他厂家的模块可能不应答广播地址，请用 --station 指定）</source>
        <translation> (0 reaches only a lone module, and other makers&apos; modules may not answer it: give the station with --station)</translation>
    </message>
    <message>
        <source>（当前 %1）</source>
        <translation> (%1 asked)</translation>
    </message>
    <message>
        <source>%1：写入后回读 %2，应为 %3</source>
        <translation>%1: reads back %2 after the write, should be %3</translation>
    </message>
    <message>
        <source>%1：串口已断开</source>
        <translation>%1: the port went away</translation>
    </message>
    <message>
        <source>%1：发送失败</source>
        <translation>%1: the request could not be sent</translation>
    </message>
    <message>
        <source>%1：模块拒绝，%2</source>
        <translation>%1: the module refused, %2</translation>
    </message>
    <message>
        <source>异常 %1（%2），功能码 %3</source>
        <translation>exception %1 (%2) to function %3</translation>
    </message>
    <message>
        <source>%1：回显不符，写入未确认</source>
        <translation>%1: the echo does not match, the write is not confirmed</translation>
    </message>
    <message>
        <source>%1：%2，未发送</source>
        <translation>%1: %2, nothing sent</translation>
    </message>
    <message>
        <source>取值范围 %1 ~ %2，步长 1</source>
        <translation>accepts whole numbers from %1 to %2</translation>
    </message>
    <message>
        <source>取值范围 %1 ~ %2，步长 0.1</source>
        <translation>accepts %1 to %2 in steps of 0.1</translation>
    </message>
    <message>
        <source>不是数字</source>
        <translation>not a number</translation>
    </message>
    <message>
        <source>可选：%1</source>
        <translation>choose one of: %1</translation>
    </message>
    <message>
        <source>无此项</source>
        <translation>no such entry</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>error</translation>
    </message>
    <message>
        <source>无法写入文件：%1</source>
        <translation>cannot write the file: %1</translation>
    </message>
    <message>
        <source>无法读取文件：%1</source>
        <translation>cannot read the file: %1</translation>
    </message>
    <message>
        <source>不是普通文件（设备、管道或目录）</source>
        <translation>not a regular file (a device, a pipe or a directory)</translation>
    </message>
    <message>
        <source>大于 %1 MiB</source>
        <translation>larger than %1 MiB</translation>
    </message>
    <message>
        <source>磁盘已满</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>配置文件无效：%1</source>
        <translation>not a valid profile: %1</translation>
    </message>
    <message>
        <source>配置文件版本应为 %1：%2</source>
        <translation>the profile version must be %1: %2</translation>
    </message>
    <message>
        <source>缺少</source>
        <translation>missing</translation>
    </message>
    <message>
        <source>已保存 %1 个字段到 %2</source>
        <translation>%1 fields saved to %2</translation>
    </message>
    <message>
        <source>%1：%2 -&gt; %3</source>
        <translation>%1: %2 -&gt; %3</translation>
    </message>
    <message>
        <source>模块与配置文件一致</source>
        <translation>the module matches the profile</translation>
    </message>
    <message>
        <source>%1：配置文件中无值，跳过</source>
        <translation>%1: no value in the profile, skipped</translation>
    </message>
    <message>
        <source>%1：回读 %2，应为 %3</source>
        <translation>%1: reads back %2, should be %3</translation>
    </message>
    <message>
        <source>已写入 %1 个字段，回读一致</source>
        <translation>%1 fields written, all read back equal</translation>
    </message>
    <message>
        <source>回读不一致</source>
        <translation>the read-back does not match</translation>
    </message>
    <message>
        <source>通信参数在模块重启后生效</source>
        <translation>line settings take effect when the module restarts</translation>
    </message>
    <message>
        <source>未找到模块</source>
        <translation>no module found</translation>
    </message>
    <message>
        <source>查找 %1 ……</source>
        <translation>searching %1 ...</translation>
    </message>
    <message>
        <source>%1 在所有通信参数下均无应答</source>
        <translation>%1: no answer at any line setting</translation>
    </message>
    <message>
        <source>站地址 %1 已保存，尚未生效（模块重启后生效），现只应答广播地址</source>
        <translation>station %1 is stored but not yet in force (it takes effect when the module restarts); the module answers the broadcast address only</translation>
    </message>
    <message>
        <source>请用 --interval 给出采样间隔（秒）</source>
        <translation>give the time between samples with --interval (seconds)</translation>
    </message>
    <message>
        <source>--interval 应为 0.001~86400 秒：%1</source>
        <translation>--interval must be 0.001 to 86400 seconds: %1</translation>
    </message>
    <message>
        <source>是符号链接，请用 --csv 给出它指向的文件</source>
        <translation>a symbolic link: name the file it points to with --csv</translation>
    </message>
    <message>
        <source>第一行不是这些字段的表头：%1</source>
        <translation>its first line is not the header of these fields: %1</translation>
    </message>
    <message>
        <source>采样未写入 CSV：%1，采样结束</source>
        <translation>the sample is not in the CSV: %1; watching ends</translation>
    </message>
    <message>
        <source>一次采样超过了下一次的开始时间（用时 %1 ms，间隔 %2 ms）：超时的采样结束后立即开始下一次</source>
        <translation>a sample ran past the start of the next (it took %1 ms, the interval is %2 ms): after a sample that runs over, the next starts at once</translation>
    </message>
    <message>
        <source>收到中断信号：当前采样完成后结束（再按 Ctrl+C 立即结束）</source>
        <translation>interrupt: ending after the current sample (Ctrl+C again ends at once)</translation>
    </message>
    <message>
        <source>共 %1 次采样：%2 次应答完整，%3 次部分应答，%4 次无应答，%5 次超过间隔</source>
        <translation>%1 samples: %2 answered, %3 partly, %4 not, %5 over the interval</translation>
    </message>
    <message>
        <source>共 %1 次采样：%2 次有应答，%3 次无应答，%4 次超过间隔</source>
        <translation>%1 samples: %2 answered, %3 not, %4 over the interval</translation>
    </message>
    <message>
        <source>没有一次采样得到应答</source>
        <translation>no sample was answered</translation>
    </message>
    <message>
        <source>原参数：站地址 %1，%2 %3 %4</source>
        <translation>old settings: station %1, %2 %3 %4</translation>
    </message>
    <message>
        <source>新参数：站地址 %1，%2 %3 %4</source>
        <translation>new settings: station %1, %2 %3 %4</translation>
    </message>
    <message>
        <source>模块已按新参数应答，ID %1</source>
        <translation>the module answers at the new settings, id %1</translation>
    </message>
    <message>
        <source>模块未按新参数应答，串口已关闭</source>
        <translation>the module does not answer at the new settings; the port is closed</translation>
    </message>
    <message>
        <source>新参数下应答的模块 ID %1 不是原模块 %2</source>
        <translation>the module answering at the new settings has id %1, not %2</translation>
    </message>
    <message>
        <source>PC端不支持该波特率，无法校验：%1</source>
        <translation>this PC cannot open the port at %1 bit/s to verify</translation>
    </message>
    <message>
        <source>收到中断信号：当前通信完成后停止（再按 Ctrl+C 立即结束）</source>
        <translation>interrupt: stopping once the exchange in progress is done (Ctrl+C again ends at once)</translation>
    </message>
    <message>
        <source>已中断</source>
        <translation>interrupted</translation>
    </message>
    <message>
        <source>再次中断，已立即结束</source>
        <translation>interrupted again: ended at once</translation>
    </message>
    <message>
        <source>未写入任何值</source>
        <translation>nothing was written</translation>
    </message>
    <message>
        <source>已写入（%1）：%2</source>
        <translation>written (%1): %2</translation>
    </message>
    <message>
        <source>已发送，未收到确认（%1）：%2</source>
        <translation>sent, not confirmed (%1): %2</translation>
    </message>
    <message>
        <source>未写入（%1）：%2</source>
        <translation>not written (%1): %2</translation>
    </message>
    <message>
        <source>模块仍为原参数，可用 %1 访问</source>
        <translation>the module is at the old settings; reach it with %1</translation>
    </message>
    <message>
        <source>重启命令已发送，模块现为新参数，可用 %1 访问</source>
        <translation>the restart was sent: the module is at the new settings; reach it with %1</translation>
    </message>
    <message>
        <source>模块处于设置模式</source>
        <translation>the module is in the setting mode</translation>
    </message>
    <message>
        <source>已退出设置模式</source>
        <translation>the setting mode was left</translation>
    </message>
    <message>
        <source>模块可能处于设置模式</source>
        <translation>the module may be in the setting mode</translation>
    </message>
    <message>
        <source>未能退出设置模式，模块可能仍处于设置模式：%1</source>
        <translation>the setting mode could not be left, the module may still be in it: %1</translation>
    </message>
    <message>
        <source>已写入的参数在模块下次重启后生效</source>
        <translation>the values written take effect when the module next restarts</translation>
    </message>
    <message>
        <source>等待模块……</source>
        <translation>waiting for a module ...</translation>
    </message>
    <message>
        <source>模块 ID %1</source>
        <translation>module id %1</translation>
    </message>
    <message>
        <source>模块 ID %1 已完成（已有 PASS 记录）</source>
        <translation>module id %1 already done (it has a PASS row)</translation>
    </message>
    <message>
        <source>========  PASS  ID %1  ========</source>
        <translation>========  PASS  id %1  ========</translation>
    </message>
    <message>
        <source>========  FAIL  ID %1：%2  ========</source>
        <translation>========  FAIL  id %1: %2  ========</translation>
    </message>
    <message>
        <source>请取下模块</source>
        <translation>unplug the module</translation>
    </message>
    <message>
        <source>当前模块完成后结束</source>
        <translation>ending after the current module</translation>
    </message>
    <message>
        <source>共 %1 个模块：%2 PASS，%3 FAIL</source>
        <translation>%1 modules: %2 PASS, %3 FAIL</translation>
    </message>
    <message>
        <source>校准：平均 %1，参考 %2，偏移 %3 -&gt; %4</source>
        <translation>calibration: average %1, reference %2, offset %3 -&gt; %4</translation>
    </message>
    <message>
        <source>（本次运行前 %1）</source>
        <translation> (%1 before this run)</translation>
    </message>
    <message>
        <source>校准偏移 %1 超出 %2~%3，未写入</source>
        <translation>calibration offset %1 outside %2 to %3, nothing written</translation>
    </message>
    <message>
        <source>温度读数错误（传感器故障）</source>
        <translation>the temperature reads the error mark (sensor fault)</translation>
    </message>
    <message>
        <source>找不到模拟模块程序 tvk58-sim</source>
        <translation>the simulated module tvk58-sim was not found</translation>
    </message>
    <message>
        <source>模拟模块启动失败</source>
        <translation>the simulated module did not start</translation>
    </message>
    <message>
        <source>模拟模块 %1/%2：%3</source>
        <translation>simulated module %1/%2: %3</translation>
    </message>
    <message>
        <source>请用 --log 指定记录文件</source>
        <translation>name the log file with --log</translation>
    </message>
    <message>
        <source>无法打开记录文件：%1</source>
        <translation>cannot open the log: %1</translation>
    </message>
    <message>
        <source>正被另一个生产进程（PID %1）使用</source>
        <translation>in use by another produce run (PID %1)</translation>
    </message>
    <message>
        <source>是符号链接，请用 --log 给出它指向的文件</source>
        <translation>a symbolic link: name the file it points to with --log</translation>
    </message>
    <message>
        <source>第一行不是记录表头，不是生产记录</source>
        <translation>its first line is not the log&apos;s header: not a production log</translation>
    </message>
    <message>
        <source>%1 与 %2 是同一个设备：%3</source>
        <translation>%1 and %2 are the same device: %3</translation>
    </message>
    <message>
        <source>记录文件为旧版表头（11 列）：继续按原列记录，不含追溯字段（原因代码、参考温度、配置文件、工位、操作员、串口等）；如需完整记录，请用 --log 指定新文件</source>
        <translation>the log has the eleven columns of earlier versions: its rows go on in those columns, without the tracing fields (reason code, reference, profile, bench, operator, port, ...); name a new file with --log to have them</translation>
    </message>
    <message>
        <source>模块 ID %1 的结果（%2）未记录：%3，生产停止</source>
        <translation>module id %1 (%2) is not logged: %3; the run stops</translation>
    </message>
    <message>
        <source>（该记录已写入 %1，下次开始生产时补入记录文件）</source>
        <translation> (its record is in %1; the next run adds it to the log)</translation>
    </message>
    <message>
        <source>结果库连接中断期间失去了对该模块的占用，另一工位已接手，未记录为 PASS</source>
        <translation>the claim on the module was lost with the store&apos;s connection and another bench has taken it since: not recorded</translation>
    </message>
    <message>
        <source>记录文件中有 %1 行不在结果库中，已补入结果库：ID %2</source>
        <translation>%1 rows of the log were not in the results store; added to it: id %2</translation>
    </message>
    <message>
        <source>结果库中有本工位的 %1 条记录不在记录文件中，已补入记录文件：ID %2</source>
        <translation>%1 records of this bench in the results store were not in the log; added to it: id %2</translation>
    </message>
    <message>
        <source>%1 中含有控制字符（换行、制表符等），已拒绝：%2</source>
        <translation>%1 holds a control character (a line break, a tab, ...), refused: %2</translation>
    </message>
    <message>
        <source>跳过 %1 个模块（已完成或正在另一工位生产）</source>
        <translation>%1 modules skipped (done before, or being done on another bench)</translation>
    </message>
    <message>
        <source>收到中断信号：当前模块完成后结束（再按 Ctrl+C 立即结束）</source>
        <translation>interrupt: ending after the current module (Ctrl+C again ends at once)</translation>
    </message>
    <message>
        <source>模块 ID %1 正在另一工位生产，跳过</source>
        <translation>module id %1 is in progress on another bench; skipped</translation>
    </message>
    <message>
        <source>结果库：SQLite 文件或 postgresql://用户@主机/库名（默认与 --log 同名的 .sqlite 文件）</source>
        <translation>results store: an SQLite file or postgresql://user@host/dbname (default: the --log file&apos;s name with .sqlite)</translation>
    </message>
    <message>
        <source>无法打开结果库：%1</source>
        <translation>cannot open the results store: %1</translation>
    </message>
    <message>
        <source>结果库出错：%1</source>
        <translation>the results store failed: %1</translation>
    </message>
    <message>
        <source>缺少 Qt 的 %1 数据库驱动（软件包 %2）</source>
        <translation>Qt&apos;s %1 database driver is not installed (package %2)</translation>
    </message>
    <message>
        <source>没有结果库</source>
        <translation>there is no results store</translation>
    </message>
    <message>
        <source>由更新版本的程序建立（表结构版本 %1，本程序为 %2），未改动</source>
        <translation>made by a later version of this program (schema version %1, this one knows %2); left as it is</translation>
    </message>
    <message>
        <source>含有其他程序的表，不是结果库，未改动</source>
        <translation>holds tables of another program: not a results store; left as it is</translation>
    </message>
    <message>
        <source>此文件有 %1 个硬链接：同一个结果库只能有一个文件名（符号链接可以）</source>
        <translation>the file has %1 hard links: one results store has one file name (a symbolic link will do)</translation>
    </message>
    <message>
        <source>无法写入记录：%1</source>
        <translation>cannot take records: %1</translation>
    </message>
    <message>
        <source>结果库正被其他工位写入，等待（最多 %1 秒）……</source>
        <translation>the results store is held by another writer; waiting (up to %1 s) ...</translation>
    </message>
    <message>
        <source>结果库连接中断（%1），正在重新连接（最多 %2 秒）……</source>
        <translation>the results store cannot be reached (%1); connecting again (up to %2 s) ...</translation>
    </message>
    <message>
        <source>已重新连接结果库</source>
        <translation>the results store is reached again</translation>
    </message>
    <message>
        <source>--db 与 --log 是同一个文件：%1</source>
        <translation>--db and --log name the same file: %1</translation>
    </message>
    <message>
        <source>数据库地址无效：%1</source>
        <translation>not a database address: %1</translation>
    </message>
    <message>
        <source>地址中含有密码，已拒绝：命令行对本机所有用户可见，密码请放在 PGPASSWORD 或 ~/.pgpass 中：%1</source>
        <translation>the address holds a password, refused: a command line is visible to every user of the PC, so the password goes in PGPASSWORD or ~/.pgpass: %1</translation>
    </message>
    <message>
        <source>只列此模块 ID 的记录</source>
        <translation>only the records of this module id</translation>
    </message>
    <message>
        <source>从此日期（含）起，例如 2026-12-01 或 2026-12-01T08:00:00+08:00</source>
        <translation>from this date on (included), for example 2026-12-01 or 2026-12-01T08:00:00+08:00</translation>
    </message>
    <message>
        <source>到此日期（含）为止</source>
        <translation>up to this date (included)</translation>
    </message>
    <message>
        <source>只列此工位的记录</source>
        <translation>only the records of this bench</translation>
    </message>
    <message>
        <source>只列 PASS 或 FAIL 的记录</source>
        <translation>only PASS or only FAIL records</translation>
    </message>
    <message>
        <source>记录另存为 CSV 文件</source>
        <translation>save the records as a CSV file</translation>
    </message>
    <message>
        <source>请用 --db 或 --log 指定结果库</source>
        <translation>name the results store with --db or --log</translation>
    </message>
    <message>
        <source>%1 应为日期（2026-12-01）或日期时间（2026-12-01T08:00:00+08:00）：%2</source>
        <translation>%1 must be a date (2026-12-01) or a date and time (2026-12-01T08:00:00+08:00): %2</translation>
    </message>
    <message>
        <source>%1：本地时间 %2 不存在（时钟在此跳过）</source>
        <translation>%1: %2 does not exist here (the clocks skip it)</translation>
    </message>
    <message>
        <source>%1：本地时间 %2 出现两次（时钟在此回拨），按第一次计：%3</source>
        <translation>%1: %2 happens twice here (the clocks go back); the first is taken: %3</translation>
    </message>
    <message>
        <source>--result 应为 PASS 或 FAIL：%1</source>
        <translation>--result must be PASS or FAIL: %1</translation>
    </message>
    <message>
        <source>共 %1 条记录</source>
        <translation>%1 records</translation>
    </message>
    <message>
        <source>已保存 %1 条记录到 %2</source>
        <translation>%1 records saved to %2</translation>
    </message>
    <message>
        <source>扫描总线，站号范围写在其后（A-B 或一个站号，默认 1-247）：按给出的通信参数逐个询问其 ID 和波特率</source>
        <translation>survey the bus, the stations of the range after it (A-B or one station; default 1-247): ask each at the given line settings for its ID and speed</translation>
    </message>
    <message>
        <source>在串口表的每个串口（或给出的串口）上同时查找模块，逐一尝试模块的波特率、校验和停止位；找到第一个模块即结束其他串口的查找。--stations：在给出的串口和通信参数下逐个询问站号，列出每个应答的站号及其 ID 和波特率，冲突（同一站号多个模块、乱码）单独说明。</source>
        <translation>Search every port of the map (or the one given) for a module, all at the same time, at the module&apos;s speeds, parities and stop bits; the first module found ends the other ports&apos; search. --stations: ask each station in turn on the port given, at its given line settings, and list each that answers with its ID and speed, a collision (two modules at one station, garbled answers) said as such.</translation>
    </message>
    <message>
        <source>站号范围应为 1~247，如 1-247 或 7：%1</source>
        <translation>the station range must be 1 to 247, as A-B or one number (1-247, 7): %1</translation>
    </message>
    <message>
        <source>--stations 只接受一个站号范围：%1</source>
        <translation>--stations takes one station range: %1</translation>
    </message>
    <message>
        <source>扫描站号 %1（%2，%3）……</source>
        <translation>scanning stations %1 (%2, %3) ...</translation>
    </message>
    <message>
        <source>站号 %1：模块，ID %2，%3 bit/s</source>
        <translation>station %1: a module, id %2, %3 bit/s</translation>
    </message>
    <message>
        <source>站号 %1：有应答，但不是本模块的应答方式（异常响应）</source>
        <translation>station %1 answers, but not as this module does (an exception answer)</translation>
    </message>
    <message>
        <source>站号 %1：冲突，多个应答或乱码（可能有两个模块使用同一站号），未当作模块</source>
        <translation>station %1: a collision, two answers or garbled bytes (two modules at one station?); not taken for a module</translation>
    </message>
    <message>
        <source>扫描了 %1 个站号：%2 个模块，%3 个冲突，%4 个其他应答</source>
        <translation>stations scanned: %1; modules: %2, collisions: %3, other answers: %4</translation>
    </message>
    <message>
        <source>收到中断信号：当前请求完成后停止扫描（再按 Ctrl+C 立即结束）</source>
        <translation>interrupt: the scan stops once the request on the line is done (Ctrl+C again ends at once)</translation>
    </message>
    <message>
        <source>站号 %1 中未找到模块</source>
        <translation>no module found at stations %1</translation>
    </message>
    <message>
        <source>读数在 --tolerance 内保持 S 秒（趋势的稳定规则）后才校准，每 --poll 毫秒读一次</source>
        <translation>calibrate only once the reading has stayed within --tolerance for S seconds (the trend&apos;s stable rule), read every --poll ms</translation>
    </message>
    <message>
        <source>等待读数稳定的最长时间，秒（默认 --settle 的 3 倍）</source>
        <translation>how long to wait for the reading to settle, in seconds (default 3 times --settle)</translation>
    </message>
    <message>
        <source>--settle 需要 --reference-temperature</source>
        <translation>--settle needs --reference-temperature</translation>
    </message>
    <message>
        <source>--settle-timeout 需要 --settle</source>
        <translation>--settle-timeout needs --settle</translation>
    </message>
    <message>
        <source>--settle-timeout %1 短于 --settle %2</source>
        <translation>--settle-timeout %1 is shorter than --settle %2</translation>
    </message>
    <message>
        <source>等待读数稳定：±%1 °C 内保持 %2 秒……</source>
        <translation>waiting for the reading to settle: within ±%1 °C for %2 s ...</translation>
    </message>
    <message>
        <source>读数已稳定：%1（%2 秒）</source>
        <translation>the reading settled at %1 (after %2 s)</translation>
    </message>
    <message>
        <source>读数 %1 秒内未稳定（须在 ±%2 °C 内保持 %3 秒）</source>
        <translation>the reading did not settle within %1 s (it must stay within ±%2 °C for %3 s)</translation>
    </message>
    <message>
        <source>校准后平均 %1，与参考 %2 相差超过 %3</source>
        <translation>after calibration the average is %1, more than %3 from %2</translation>
    </message>
</context>
<context>
    <name>tvk58-sim</name>
    <message>
        <source>%1 缺少值</source>
        <translation>missing value for %1</translation>
    </message>
    <message>
        <source>未知选项 %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>--%2 的值 &quot;%1&quot; 无效</source>
        <translation>bad value &quot;%1&quot; for --%2</translation>
    </message>
    <message>
        <source>多余的参数 %1</source>
        <translation>unexpected argument %1</translation>
    </message>
    <message>
        <source>--lang 只能是 zh 或 en, 不是 &quot;%1&quot;</source>
        <translation>--lang takes zh or en, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1 (见 --help)</source>
        <translation>%1 (see --help)</translation>
    </message>
    <message>
        <source>无法创建伪终端</source>
        <translation>cannot create a pseudo-terminal</translation>
    </message>
    <message>
        <source>无法打开 %1</source>
        <translation>cannot open %1</translation>
    </message>
    <message>
        <source>无法将 %1 设为 %2</source>
        <translation>cannot set %1 to %2</translation>
    </message>
    <message>
        <source>%1 已断开</source>
        <translation>%1 has gone away</translation>
    </message>
    <message>
        <source>%1 已存在且不是符号链接</source>
        <translation>%1 exists and is not a symbolic link</translation>
    </message>
    <message>
        <source>无法创建符号链接 %1</source>
        <translation>cannot make the link %1</translation>
    </message>
    <message>
        <source>用法: %1 [选项]
模拟的 TVK58 模块: 新伪终端上 (或 --device) 的 Modbus-RTU 从站。
标准输出的第一行是要打开的设备路径。

线路与模块:
  --baud N           波特率, 模块列表中的一项 (300 ... 115200); 9600
  --parity P         none | odd | even; none
  --stop N           停止位 1 | 2; 1
  --station N        站地址 0-255; 1
  --id N             硬件 ID (寄存器 0x0021) 0-65535; 14972 (0x3A7C)
  --temperature T    传感器读到的过程温度, -190.0 到 1800.0; 23.5
  --steady           不漂移: 每次读取得到相同的温度
  --settle-after N   过程温度漂移 N 次采样后保持不变 (0-1000000)
  --sensor-fault     过程温度读为 F8 00 (故障标记)
  --seed N           温度漂移的种子 (可重复的运行)
位置:
  --link PATH        另建指向设备的符号链接 PATH (退出时删除)
  --device PATH      服务于这个已有的串口设备, 而不是伪终端
故障:
  --latency MS       应答前等待; 20
  --line-time        请求和应答占用各自的字符时间, 如真实线路
  --split MS         每个应答分两部分发送, 中间停 MS
  --bad-crc-every N  每第 N 个应答的 CRC 出错
  --drop-every N     每第 N 个应答不发送, 如线路丢失
  --garbage BYTES    不时发送 BYTES 个随机字节
  --garbage-every MS 两次随机字节之间的平均时间; 2000
  --silent           只听不发
  --ignore-restart   回应重启码, 保持原来的线路和站地址
  --refuse-read F:N  拒绝从 F 起读 N 个寄存器 (0x.. 或十进制); 可重复
  --strict-map       对任何涉及寄存器表以外地址的读取应答异常 02
  -v, --verbose      在标准错误上以十六进制记录每个请求和应答
  --lang zh|en       本文和消息的语言; 默认随区域设置
  -h, --help         本文
  --version          版本
退出码: 0 正常停止, 1 命令行错误, 4 设备无法创建、打开、设置或已断开。
</source>
        <translation>usage: %1 [options]
A simulated TVK58 module: a Modbus-RTU slave on a new pseudo-terminal (or --device).
The first line on standard output is the device path to open.

Line and module:
  --baud N           line speed, one of the module&apos;s list (300 ... 115200); 9600
  --parity P         none | odd | even; none
  --stop N           1 | 2 stop bits; 1
  --station N        station address 0-255; 1
  --id N             hardware ID (register 0x0021) 0-65535; 14972 (0x3A7C)
  --temperature T    process temperature the sensor reads, -190.0 to 1800.0; 23.5
  --steady           no drift: every read gives the same temperatures
  --settle-after N   the process temperature drifts for N samples, then holds (0-1000000)
  --sensor-fault     the process temperature reads F8 00 (the error mark)
  --seed N           seed of the temperature drift (repeatable runs)
Where:
  --link PATH        also make a symbolic link PATH to the device (removed on exit)
  --device PATH      serve this existing serial device instead of a pseudo-terminal
Faults:
  --latency MS       wait before replying; 20
  --line-time        take each request&apos;s and reply&apos;s character time, as a real line
  --split MS         send each reply in two parts with a pause of MS between
  --bad-crc-every N  spoil the CRC of every Nth reply
  --drop-every N     never send every Nth reply, as if the line lost it
  --garbage BYTES    send a burst of BYTES random bytes now and then
  --garbage-every MS mean time between bursts; 2000
  --silent           hear everything, never send anything
  --ignore-restart   echo the restart code, keep the old line and station
  --refuse-read F:N  refuse the read of N registers from F (0x.. or decimal); repeatable
  --strict-map       refuse (exception 02) any read that touches an address outside the map
  -v, --verbose      log every request and reply as hex on standard error
  --lang zh|en       the language of this text and the messages; from the locale
  -h, --help         this text
  --version          the version
Exit codes: 0 a clean stop, 1 a bad command line, 4 the device could not be made,
opened or set up, or went away.
</translation>
    </message>
</context>
<context>
    <name>tvk58::Codec</name>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>实时温度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>站地址设置</source>
        <translation>Station address</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>传感器温度校准(-12.8-12.7)</source>
        <translation>Sensor calibration (-12.8-12.7)</translation>
    </message>
    <message>
        <source>模块温度</source>
        <translation>Module temperature</translation>
    </message>
    <message>
        <source>冷端温度校准(-12.8-12.7)</source>
        <translation>Cold-junction cal. (-12.8-12.7)</translation>
    </message>
    <message>
        <source>传感器类型设置</source>
        <translation>Sensor type</translation>
    </message>
    <message>
        <source>停止位</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>校验</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>自动发送功能</source>
        <translation>Auto send</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>On</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>自动发送时间间隔（0.1S）</source>
        <translation>Auto-send interval (0.1 s)</translation>
    </message>
    <message>
        <source>自动发送协议</source>
        <translation>Auto-send protocol</translation>
    </message>
    <message>
        <source>重启模块</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>电阻值</source>
        <translation>Resistance</translation>
    </message>
    <message>
        <source>复位通信参数</source>
        <translation>Reset line</translation>
    </message>
    <message>
        <source>进入设置</source>
        <translation>Setup on</translation>
    </message>
    <message>
        <source>退出设置</source>
        <translation>Setup off</translation>
    </message>
    <message>
        <source>DE驱动电平</source>
        <translation>DE drive level</translation>
    </message>
    <message>
        <source>DE驱动提前时间（us)</source>
        <translation>DE lead time (us)</translation>
    </message>
    <message>
        <source>DE驱动滞后时间（us)</source>
        <translation>DE lag time (us)</translation>
    </message>
    <message>
        <source>PWM分频</source>
        <translation>PWM prescaler</translation>
    </message>
    <message>
        <source>PWM值设置</source>
        <translation>PWM value</translation>
    </message>
    <message>
        <source>PWM输出上限温度</source>
        <translation>PWM upper temperature</translation>
    </message>
    <message>
        <source>PWM输出下限温度</source>
        <translation>PWM lower temperature</translation>
    </message>
    <message>
        <source>: 请输入%1~%2之间的数值</source>
        <translation>: enter a number from %1 to %2</translation>
    </message>
    <message>
        <source>: 请输入%1~%2之间的整数</source>
        <translation>: enter a whole number from %1 to %2</translation>
    </message>
    <message>
        <source>非法功能</source>
        <translation>illegal function</translation>
    </message>
    <message>
        <source>非法数据地址</source>
        <translation>illegal data address</translation>
    </message>
    <message>
        <source>非法数据值</source>
        <translation>illegal data value</translation>
    </message>
    <message>
        <source>从站设备故障</source>
        <translation>slave device failure</translation>
    </message>
    <message>
        <source>从站设备忙</source>
        <translation>slave device busy</translation>
    </message>
    <message>
        <source>未定义的异常码</source>
        <translation>undefined</translation>
    </message>
    <message>
        <source>异常响应: 功能码 %1, 异常码 %2</source>
        <translation>Exception: function %1, code %2</translation>
    </message>
    <message>
        <source>站地址应为0~255的整数</source>
        <translation>The station address is a whole number from 0 to 255</translation>
    </message>
    <message>
        <source>请先选择<byte value="xd"/>
</source>
        <translation>Select an entry first<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>，步长 1</source>
        <translation>, in steps of 1</translation>
    </message>
    <message>
        <source>，步长 0.1</source>
        <translation>, in steps of 0.1</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>tvk58::DiagnosticsEvents</name>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Dir.</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>判定</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Received</translation>
    </message>
    <message>
        <source>请求</source>
        <translation>Request</translation>
    </message>
    <message>
        <source>应答, %1 ms</source>
        <translation>Answer, %1 ms</translation>
    </message>
    <message>
        <source>应答</source>
        <translation>Answer</translation>
    </message>
    <message>
        <source>异常响应</source>
        <translation>Exception</translation>
    </message>
    <message>
        <source>适配器回波, 已滤除</source>
        <translation>Adapter echo, stripped</translation>
    </message>
    <message>
        <source>迟到数据, 已丢弃</source>
        <translation>Late data, dropped</translation>
    </message>
    <message>
        <source>校验错误, 已丢弃</source>
        <translation>CRC error, dropped</translation>
    </message>
    <message>
        <source>请求之外的帧</source>
        <translation>Frame outside a request</translation>
    </message>
    <message>
        <source>应答超时</source>
        <translation>Time-out</translation>
    </message>
</context>
<context>
    <name>tvk58::FrameMeaning</name>
    <message>
        <source>%1%2 = %3 (原始值 %4)</source>
        <translation>%1%2 = %3 (raw %4)</translation>
    </message>
    <message>
        <source>站 %1 读 %2 起 %3 个寄存器</source>
        <translation>station %1 reads %3 registers from %2</translation>
    </message>
    <message>
        <source>站 %1 写 %2</source>
        <translation>station %1 writes %2</translation>
    </message>
    <message>
        <source>异常 %1 %2 at %3</source>
        <translation>exception %1 %2 at %3</translation>
    </message>
    <message>
        <source>异常 %1 %2</source>
        <translation>exception %1 %2</translation>
    </message>
    <message>
        <source>模块的自动发送帧</source>
        <translation>the module&apos;s automatic frame</translation>
    </message>
    <message>
        <source>第 %1 个寄存器 = %2</source>
        <translation>register %1 = %2</translation>
    </message>
    <message>
        <source>站 %1 已写入 %2</source>
        <translation>station %1 wrote %2</translation>
    </message>
</context>
<context>
    <name>tvk58::Lamp</name>
    <message>
        <source>自动发送状态</source>
        <translation>Auto-send state</translation>
    </message>
</context>
<context>
    <name>tvk58::Monitor</name>
    <message>
        <source>…已移出 %1 行…</source>
        <translation>…%1 older lines removed…</translation>
    </message>
</context>
<context>
    <name>tvk58::ProfileTool</name>
    <message>
        <source>已停止; 已写入: %1; 未写入: %2</source>
        <translation>Stopped; written: %1; not written: %2</translation>
    </message>
    <message>
        <source>配置文件无效: %1</source>
        <translation>Not a valid profile: %1</translation>
    </message>
    <message>
        <source>读取 %1 失败, 已停止; 已写入: %2; 未写入: %3</source>
        <translation>Reading %1 failed, stopped; written: %2; not written: %3</translation>
    </message>
    <message>
        <source>无法写入配置文件 %1</source>
        <translation>Cannot write the profile %1</translation>
    </message>
    <message>
        <source>配置已保存到 %1 (%2 项)</source>
        <translation>Profile saved to %1 (%2 fields)</translation>
    </message>
    <message>
        <source>已写入: %1; 未写入: %2</source>
        <translation>Written: %1; not written: %2</translation>
    </message>
    <message>
        <source>; 通信参数在模块重启后生效</source>
        <translation>; line settings take effect when the module restarts</translation>
    </message>
    <message>
        <source>模块与配置文件一致</source>
        <translation>The module matches the profile</translation>
    </message>
    <message>
        <source>%1 项不同, 按确定写入</source>
        <translation>%1 fields differ; OK writes them</translation>
    </message>
    <message>
        <source>未写入任何配置</source>
        <translation>Nothing written</translation>
    </message>
    <message>
        <source>模块与配置文件一致, 未写入</source>
        <translation>The module matches the profile; nothing written</translation>
    </message>
</context>
<context>
    <name>tvk58::frmDiagnostics</name>
    <message>
        <source>通讯诊断</source>
        <translation>Line diagnostics</translation>
    </message>
    <message>
        <source>计数</source>
        <translation>Counters</translation>
    </message>
    <message>
        <source>请求</source>
        <translation>Request</translation>
    </message>
    <message>
        <source>应答</source>
        <translation>Answer</translation>
    </message>
    <message>
        <source>应答超时</source>
        <translation>Time-out</translation>
    </message>
    <message>
        <source>校验错误</source>
        <translation>CRC errors</translation>
    </message>
    <message>
        <source>异常响应</source>
        <translation>Exception</translation>
    </message>
    <message>
        <source>适配器回波, 已滤除</source>
        <translation>Adapter echo, stripped</translation>
    </message>
    <message>
        <source>迟到应答, 已丢弃</source>
        <translation>Late answers, dropped</translation>
    </message>
    <message>
        <source>请求之外的帧</source>
        <translation>Frame outside a request</translation>
    </message>
    <message>
        <source>发送字节</source>
        <translation>Bytes sent</translation>
    </message>
    <message>
        <source>接收字节</source>
        <translation>Bytes received</translation>
    </message>
    <message>
        <source>响应时间</source>
        <translation>Response times</translation>
    </message>
    <message>
        <source>最近</source>
        <translation>Last</translation>
    </message>
    <message>
        <source>最小</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>平均</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>最大</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>最近的通讯记录</source>
        <translation>Newest line events</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>把通讯记录保存为 CSV 文件</source>
        <translation>Save the line events as a CSV file</translation>
    </message>
    <message>
        <source>清零</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>计数、响应时间和通讯记录重新开始</source>
        <translation>Counters, response times and line events start again</translation>
    </message>
    <message>
        <source>:</source>
        <translation>:</translation>
    </message>
    <message>
        <source>%1 (%2 字节)</source>
        <translation>%1 (%2 bytes)</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>保存失败!</source>
        <translation>Saving failed!</translation>
    </message>
</context>
<context>
    <name>tvk58::frmMain</name>
    <message>
        <source>写入值不符: 写入 %1, 模块应答 %2</source>
        <translation>Written value not taken: wrote %1, the module answered %2</translation>
    </message>
    <message>
        <source>检测到模块的自动发送帧: 此后读取改用自动帧没有的寄存器数, 以免把自动帧当作应答</source>
        <translation>The module&apos;s automatic frames are on the line: reads now ask for a number of registers no automatic frame has, so that an automatic frame is never taken for an answer</translation>
    </message>
    <message>
        <source>本软件不支持43000波特率</source>
        <translation>This tool does not support 43000 bit/s</translation>
    </message>
    <message>
        <source>自动查找功能只能接一个设备</source>
        <translation>Auto find works with only one device on the line</translation>
    </message>
    <message>
        <source>TVK58 调试软件</source>
        <translation>TVK58 Configuration Tool</translation>
    </message>
    <message>
        <source>未发现串口!</source>
        <translation>No serial port found!</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>已打开: %1 %2</source>
        <translation>Opened: %1 %2</translation>
    </message>
    <message>
        <source>打开失败: %1 %2, %3</source>
        <translation>Open failed: %1 %2, %3</translation>
    </message>
    <message>
        <source>PC端不支持该波特率</source>
        <translation>the PC does not support this speed</translation>
    </message>
    <message>
        <source>串口被占用!</source>
        <translation>Serial port in use!</translation>
    </message>
    <message>
        <source>进程 %1</source>
        <translation>process %1</translation>
    </message>
    <message>
        <source>已被其他程序占用 (进程 %1)</source>
        <translation>held by another program (process %1)</translation>
    </message>
    <message>
        <source>已被其他程序占用</source>
        <translation>held by another program</translation>
    </message>
    <message>
        <source>无权限: 请将用户加入 dialout 组, 然后重新登录</source>
        <translation>no permission: add the user to the dialout group, then log in again</translation>
    </message>
    <message>
        <source>设备不存在</source>
        <translation>no such device</translation>
    </message>
    <message>
        <source>设备不接受该设置</source>
        <translation>the device refuses these settings</translation>
    </message>
    <message>
        <source>无法打开</source>
        <translation>cannot be opened</translation>
    </message>
    <message>
        <source>串口已断开!</source>
        <translation>Serial port disconnected!</translation>
    </message>
    <message>
        <source>开始检测: COM-%1, 波特率 = %2</source>
        <translation>Probing: COM-%1, speed = %2</translation>
    </message>
    <message>
        <source>完成检测: COM-%1, 波特率 = %2, %3</source>
        <translation>Probed: COM-%1, speed = %2, %3</translation>
    </message>
    <message>
        <source>通讯正常</source>
        <translation>answered</translation>
    </message>
    <message>
        <source>通讯超时</source>
        <translation>time-out</translation>
    </message>
    <message>
        <source>收到: </source>
        <translation>Received: </translation>
    </message>
    <message>
        <source>未发现设备!</source>
        <translation>No device found!</translation>
    </message>
    <message>
        <source>检测完成!</source>
        <translation>Search finished!</translation>
    </message>
    <message>
        <source>PC端不支持1.5，可使用2.0停止位测试</source>
        <translation>The PC does not support 1.5; test with 2.0 stop bits</translation>
    </message>
    <message>
        <source>PC端不支持43000</source>
        <translation>The PC does not support 43000</translation>
    </message>
    <message>
        <source>热电阻模式下也可以读到电阻值</source>
        <translation>The resistance can be read in RTD mode too</translation>
    </message>
    <message>
        <source>温度值修正</source>
        <translation>Temperature correction</translation>
    </message>
    <message>
        <source>硬件随机编号</source>
        <translation>Random hardware number</translation>
    </message>
    <message>
        <source>热电偶冷端温度</source>
        <translation>Thermocouple cold-junction temperature</translation>
    </message>
    <message>
        <source>冷端温度修正</source>
        <translation>Cold-junction correction</translation>
    </message>
    <message>
        <source>RTD型可选PT100/PT1000,TC型可选8种类型</source>
        <translation>RTD: PT100 or PT1000; TC: 8 types</translation>
    </message>
    <message>
        <source>DE脚输出功能</source>
        <translation>What the DE pin outputs</translation>
    </message>
    <message>
        <source>可输入一位小数</source>
        <translation>One decimal place allowed</translation>
    </message>
    <message>
        <source>TVK58调试软件</source>
        <translation>TVK58 Configuration Tool</translation>
    </message>
    <message>
        <source>通迅口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>不支持43000</source>
        <translation>43000 not supported</translation>
    </message>
    <message>
        <source>不支持1.5位</source>
        <translation>1.5 bits not supported</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>自动查找</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>请先关闭串口</source>
        <translation>Close the serial port first</translation>
    </message>
    <message>
        <source>通迅地址</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>需要配置的设备的站地址,0为广播地址</source>
        <translation>Station address of the device to configure; 0 is the broadcast address</translation>
    </message>
    <message>
        <source>在模块上电2秒内发送指令可进行波特率，校验，停止位，站地址复位成9600，8 N 1</source>
        <translation>Sent within 2 s of power-up, resets speed, parity, stop bits and station to 9600, 8 N 1</translation>
    </message>
    <message>
        <source>远程重启模块</source>
        <translation>Restart the module remotely</translation>
    </message>
    <message>
        <source>通讯诊断…</source>
        <translation>Line diagnostics…</translation>
    </message>
    <message>
        <source>记录文件写入失败, 已停止记录: %1</source>
        <translation>Writing the log file failed, logging stopped: %1</translation>
    </message>
    <message>
        <source>保存记录…</source>
        <translation>Save the monitor…</translation>
    </message>
    <message>
        <source>显示时间戳</source>
        <translation>Show time stamps</translation>
    </message>
    <message>
        <source>持续记录到文件…</source>
        <translation>Log to a file…</translation>
    </message>
    <message>
        <source>适配器回波</source>
        <translation>Adapter echo</translation>
    </message>
    <message>
        <source>自动判断</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>有回波</source>
        <translation>Echoes</translation>
    </message>
    <message>
        <source>无回波</source>
        <translation>No echo</translation>
    </message>
    <message>
        <source>保存记录</source>
        <translation>Save the monitor</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>保存失败!</source>
        <translation>Saving failed!</translation>
    </message>
    <message>
        <source>持续记录到文件</source>
        <translation>Log to a file</translation>
    </message>
    <message>
        <source>记录文件 (*.log *.txt)</source>
        <translation>Log files (*.log *.txt)</translation>
    </message>
    <message>
        <source>无法写入记录文件!</source>
        <translation>Cannot write the log file!</translation>
    </message>
    <message>
        <source>串口未打开!</source>
        <translation>Serial port not open!</translation>
    </message>
    <message>
        <source>发送: </source>
        <translation>Sent: </translation>
    </message>
    <message>
        <source>发送失败!</source>
        <translation>Sending failed!</translation>
    </message>
    <message>
        <source>接收缓冲区溢出, 丢弃 %1 字节</source>
        <translation>Receive buffer overflow, %1 bytes dropped</translation>
    </message>
    <message>
        <source>适配器回波, 已滤除: %1</source>
        <translation>Adapter echo, stripped: %1</translation>
    </message>
    <message>
        <source>超时后收到的迟到数据, 已丢弃: %1</source>
        <translation>Late data after a time-out, dropped: %1</translation>
    </message>
    <message>
        <source>接收: </source>
        <translation>Received: </translation>
    </message>
    <message>
        <source>应答超时(%1 ms): </source>
        <translation>Reply time-out (%1 ms): </translation>
    </message>
    <message>
        <source>未收到任何数据</source>
        <translation>nothing received</translation>
    </message>
    <message>
        <source>只收到适配器回波</source>
        <translation>only the adapter echo received</translation>
    </message>
    <message>
        <source>收到 %1 字节, 校验错误</source>
        <translation>%1 bytes received, CRC error</translation>
    </message>
    <message>
        <source>收到站地址 %1 的帧</source>
        <translation>a frame from station %1 received</translation>
    </message>
    <message>
        <source>收到长度不符的帧</source>
        <translation>a frame of the wrong length received</translation>
    </message>
    <message>
        <source>收到其他功能码的帧</source>
        <translation>a frame with another function code received</translation>
    </message>
    <message>
        <source>提示: 站地址 %1 连续 %2 次应答超时, 请检查: 波特率和校验位是否与模块一致; 站地址是否正确(地址 0 仅在总线上只接一个模块时可用); RS-485 的 A/B 线是否接反; 终端电阻; 适配器的回波设置(监视框右键菜单 &quot;适配器回波&quot;)</source>
        <translation>Hint: station %1 timed out %2 times in a row, check: speed and parity the same as the module&apos;s; the station address (0 works only with one module on the bus); RS-485 A/B swapped; termination; the adapter&apos;s echo setting (monitor context menu &quot;Adapter echo&quot;)</translation>
    </message>
    <message>
        <source>设备已重新连接: %1 %2</source>
        <translation>Device reconnected: %1 %2</translation>
    </message>
    <message>
        <source>复位成功</source>
        <translation>Reset done</translation>
    </message>
    <message>
        <source>找不到模拟模块程序 tvk58-sim</source>
        <translation>The simulated module&apos;s program tvk58-sim is not found</translation>
    </message>
    <message>
        <source>模拟模块无法启动: </source>
        <translation>The simulated module does not start: </translation>
    </message>
    <message>
        <source>模拟模块没有给出设备路径</source>
        <translation>The simulated module gave no device path</translation>
    </message>
    <message>
        <source>没有空闲的串口号给模拟模块</source>
        <translation>No free port number for the simulated module</translation>
    </message>
    <message>
        <source>模拟模块</source>
        <translation>Simulated module</translation>
    </message>
    <message>
        <source>请选择</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>读取全部</source>
        <translation>Read all</translation>
    </message>
    <message>
        <source>实时曲线…</source>
        <translation>Trend…</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>选项…</source>
        <translation>Options…</translation>
    </message>
    <message>
        <source>连续 %1 次应答超时, 已停止, 未发送的 %2 个请求已取消</source>
        <translation>%1 time-outs in a row: stopped, %2 requests not sent were dropped</translation>
    </message>
    <message>
        <source>提示: 站地址 %1 连续 %2 次应答超时, 请检查: 波特率和校验位是否与模块一致(可先关闭串口, 用 &quot;自动查找&quot; 找出模块的串口和波特率); 站地址是否正确(地址 0 仅在总线上只接一个模块时可用); RS-485 的 A/B 线是否接反; 终端电阻; 适配器的回波设置(监视框右键菜单 &quot;适配器回波&quot;)</source>
        <translation>Hint: station %1 timed out %2 times in a row, check: speed and parity the same as the module&apos;s (close the port and &quot;Find&quot; finds the module&apos;s port and speed); the station address (0 works only with one module on the bus); RS-485 A/B swapped; termination; the adapter&apos;s echo setting (monitor context menu &quot;Adapter echo&quot;)</translation>
    </message>
    <message>
        <source>已停止, 未发送的 %1 个请求已取消</source>
        <translation>Stopped: %1 requests not sent were dropped</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>Everything</translation>
    </message>
    <message>
        <source>只显示发送</source>
        <translation>Sent frames only</translation>
    </message>
    <message>
        <source>只显示接收</source>
        <translation>Received frames only</translation>
    </message>
    <message>
        <source>只显示问题</source>
        <translation>Problems only</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>寄存器读写…</source>
        <translation>Registers…</translation>
    </message>
    <message>
        <source>保存配置…</source>
        <translation>Save profile…</translation>
    </message>
    <message>
        <source>载入配置…</source>
        <translation>Load profile…</translation>
    </message>
    <message>
        <source>保存配置</source>
        <translation>Save profile</translation>
    </message>
    <message>
        <source>配置文件 (*.json)</source>
        <translation>Profiles (*.json)</translation>
    </message>
    <message>
        <source>载入配置</source>
        <translation>Load profile</translation>
    </message>
    <message>
        <source>站号扫描…</source>
        <translation>Station scan…</translation>
    </message>
    <message>
        <source>设置 %1=%2 无效, 改用 %3</source>
        <translation>setting %1=%2 is not valid, using %3</translation>
    </message>
</context>
<context>
    <name>tvk58::frmOptions</name>
    <message>
        <source>选项</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>应答超时</source>
        <translation>Reply time-out</translation>
    </message>
    <message>
        <source>自动判断</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>有回波</source>
        <translation>Echoes</translation>
    </message>
    <message>
        <source>无回波</source>
        <translation>No echo</translation>
    </message>
    <message>
        <source>适配器回波</source>
        <translation>Adapter echo</translation>
    </message>
    <message>
        <source>监视框保留行数</source>
        <translation>Monitor lines kept</translation>
    </message>
    <message>
        <source>显示时间戳</source>
        <translation>Show time stamps</translation>
    </message>
    <message>
        <source>语言(重新启动后生效)</source>
        <translation>Language (from the next start)</translation>
    </message>
</context>
<context>
    <name>tvk58::frmProfile</name>
    <message>
        <source>载入配置</source>
        <translation>Load profile</translation>
    </message>
    <message>
        <source>字段</source>
        <translation>Field</translation>
    </message>
    <message>
        <source>模块值</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>配置文件值</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>tvk58::frmRegisters</name>
    <message>
        <source>寄存器读写</source>
        <translation>Registers</translation>
    </message>
    <message>
        <source>读寄存器</source>
        <translation>Read registers</translation>
    </message>
    <message>
        <source>十进制, 或 0x 开头的十六进制</source>
        <translation>Decimal, or hex after 0x</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>起始地址</source>
        <translation>From</translation>
    </message>
    <message>
        <source>数量</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>十六进制</source>
        <translation>Hex</translation>
    </message>
    <message>
        <source>无符号</source>
        <translation>Unsigned</translation>
    </message>
    <message>
        <source>有符号</source>
        <translation>Signed</translation>
    </message>
    <message>
        <source>十分之一</source>
        <translation>Tenths</translation>
    </message>
    <message>
        <source>写寄存器</source>
        <translation>Write a register</translation>
    </message>
    <message>
        <source>-32768~65535, 或 0x 开头的十六进制</source>
        <translation>-32768 to 65535, or hex after 0x</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>发送帧</source>
        <translation>Send a frame</translation>
    </message>
    <message>
        <source>按原样发送(不加校验码)</source>
        <translation>As typed (no CRC added)</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>起始地址应为 0~65535 的整数, 或 0x 开头的十六进制</source>
        <translation>The first address is a whole number from 0 to 65535, or hex after 0x</translation>
    </message>
    <message>
        <source>地址应为 0~65535 的整数, 或 0x 开头的十六进制</source>
        <translation>The address is a whole number from 0 to 65535, or hex after 0x</translation>
    </message>
    <message>
        <source>值应为 -32768~65535 的整数, 或 0x 开头的十六进制</source>
        <translation>The value is a whole number from -32768 to 65535, or hex after 0x</translation>
    </message>
    <message>
        <source>请输入十六进制字节, 如 01 03 00 00 00 01 (最多 256 字节)</source>
        <translation>Type hex bytes, such as 01 03 00 00 00 01 (256 bytes at most)</translation>
    </message>
    <message>
        <source>已收到应答</source>
        <translation>Answered</translation>
    </message>
    <message>
        <source>写入值不符</source>
        <translation>Written value not taken</translation>
    </message>
    <message>
        <source>应答超时</source>
        <translation>Time-out</translation>
    </message>
    <message>
        <source>已读取 %1 个寄存器</source>
        <translation>%1 registers read</translation>
    </message>
</context>
<context>
    <name>tvk58::frmScan</name>
    <message>
        <source>站号扫描</source>
        <translation>Station scan</translation>
    </message>
    <message>
        <source>站号范围:</source>
        <translation>Stations:</translation>
    </message>
    <message>
        <source>开始扫描</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>站号</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>已停止: 扫描了 %1 个站号, 找到 %2 个</source>
        <translation>Stopped: %1 stations asked, %2 found</translation>
    </message>
    <message>
        <source>站号范围应为 1~247, 如 1-247 或 7</source>
        <translation>Stations must be 1 to 247, as 1-247 or 7</translation>
    </message>
    <message>
        <source>正在扫描…</source>
        <translation>Scanning…</translation>
    </message>
    <message>
        <source>扫描完成: %1 个站号, 找到 %2 个</source>
        <translation>Scan done: %1 stations asked, %2 found</translation>
    </message>
    <message>
        <source>模块</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>异常应答</source>
        <translation>Exception answer</translation>
    </message>
    <message>
        <source>冲突: 多个应答或乱码</source>
        <translation>Collision: several answers or garbled bytes</translation>
    </message>
</context>
<context>
    <name>tvk58::frmSplash</name>
    <message>
        <source>版权信息</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>TVK58 温度变送模块调试软件 Morvane</source>
        <translation>TVK58 temperature transmitter configuration tool Morvane</translation>
    </message>
    <message>
        <source>温度变送模块调试软件</source>
        <translation>Temperature Transmitter Tool</translation>
    </message>
    <message>
        <source>热电偶 / 热电阻输入 · RS-485 · Modbus-RTU</source>
        <translation>Thermocouple / RTD input · RS-485 · Modbus-RTU</translation>
    </message>
    <message>
        <source>无法打开网址!</source>
        <translation>Cannot open the web address!</translation>
    </message>
</context>
<context>
    <name>tvk58::frmTrend</name>
    <message>
        <source>实时曲线</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>采样间隔</source>
        <translation>Sampling interval</translation>
    </message>
    <message>
        <source>跟随自动发送</source>
        <translation>Follow auto send</translation>
    </message>
    <message>
        <source>不再定时读取, 只记录模块自动发送的数据</source>
        <translation>No timed reads: only what the module sends by itself is recorded</translation>
    </message>
    <message>
        <source>显示范围</source>
        <translation>Span shown</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>最近 1 分钟</source>
        <translation>Last minute</translation>
    </message>
    <message>
        <source>最近 10 分钟</source>
        <translation>Last 10 minutes</translation>
    </message>
    <message>
        <source>最近 1 小时</source>
        <translation>Last hour</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>清除全部样本, 曲线重新开始</source>
        <translation>Clear every sample, the trend starts again</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>Save picture</translation>
    </message>
    <message>
        <source>把曲线窗口保存为 PNG 图片</source>
        <translation>Save the trend window as a PNG picture</translation>
    </message>
    <message>
        <source>记录到 CSV</source>
        <translation>Log to CSV</translation>
    </message>
    <message>
        <source>把全部样本和此后的每个样本写入 CSV 文件</source>
        <translation>Write every sample so far and each one after it to a CSV file</translation>
    </message>
    <message>
        <source>采样间隔:</source>
        <translation>Interval:</translation>
    </message>
    <message>
        <source>显示范围:</source>
        <translation>Span:</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>温度 (°C)</source>
        <translation>Temperature (°C)</translation>
    </message>
    <message>
        <source>电阻值</source>
        <translation>Resistance</translation>
    </message>
    <message>
        <source>实时温度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>模块温度</source>
        <translation>Module temperature</translation>
    </message>
    <message>
        <source>显示范围内的统计</source>
        <translation>Statistics of the span shown</translation>
    </message>
    <message>
        <source>当前</source>
        <translation>Now</translation>
    </message>
    <message>
        <source>最小</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>最大</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>平均</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>标准差</source>
        <translation>Std dev</translation>
    </message>
    <message>
        <source>样本数</source>
        <translation>Samples</translation>
    </message>
    <message>
        <source>实时温度 (°C)</source>
        <translation>Temperature (°C)</translation>
    </message>
    <message>
        <source>模块温度 (°C)</source>
        <translation>Module temp. (°C)</translation>
    </message>
    <message>
        <source>实时温度在最近 %1 s 内保持在 ±%2 °C 以内</source>
        <translation>The temperature stayed within ±%2 °C over the last %1 s</translation>
    </message>
    <message>
        <source>稳定</source>
        <translation>Stable</translation>
    </message>
    <message>
        <source>未稳定</source>
        <translation>Not stable</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>PNG 图片 (*.png)</source>
        <translation>PNG pictures (*.png)</translation>
    </message>
    <message>
        <source>保存失败!</source>
        <translation>Saving failed!</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>无法写入 CSV 文件!</source>
        <translation>Cannot write the CSV file!</translation>
    </message>
    <message>
        <source>正在记录到 %1</source>
        <translation>Logging to %1</translation>
    </message>
    <message>
        <source>CSV 写入失败, 已停止记录: %1</source>
        <translation>Writing the CSV file failed, logging stopped: %1</translation>
    </message>
</context>
<context>
    <name>tvk58::main</name>
    <message>
        <source>启动模拟模块, 并把它列为一个串口。</source>
        <translation>Start a simulated module and list it as a port.</translation>
    </message>
    <message>
        <source>显示隐藏的功能: DE 和 PWM 设置, 以及自动查找按钮。</source>
        <translation>Show the hidden functions: the DE and PWM frames and the auto-find button.</translation>
    </message>
    <message>
        <source>窗口的语言: zh (中文) 或 en (英文); 默认随区域设置。</source>
        <translation>The window&apos;s language: zh (Chinese) or en (English); from the locale when not given.</translation>
    </message>
    <message>
        <source>TVK58 温度变送器模块的配置和测试工具</source>
        <translation>TVK58 temperature-transmitter module configuration and test tool</translation>
    </message>
    <message>
        <source>--lang 只能是 zh 或 en, 不是 &quot;%1&quot;</source>
        <translation>--lang takes zh or en, not &quot;%1&quot;</translation>
    </message>
</context>
</TS>
