<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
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
